// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the PulseAudio server answers now, learned without ever waiting on it. A server
// that is stopped or hung keeps its socket open and says nothing, and a library that talks
// to it synchronously (GStreamer's pulsesink and its device monitor do) holds the calling
// thread until it does: such calls are made only while this says the server answers.

#include <atomic>
#include <cstdint>
#include <QObject>

struct pa_context;
struct pa_threaded_mainloop;
struct pa_time_event;

namespace vellori {

class SoundServerWatch final : public QObject {
    Q_OBJECT
public:
    enum class Answer { Unknown, Answers, Silent, Absent };
    Q_ENUM(Answer)

    // Starts asking at once, a few times a second, on libpulse's own thread.
    explicit SoundServerWatch(QObject* parent = nullptr);
    ~SoundServerWatch() override;

    Answer answer() const { return answer_.load(); }
    // True when a call to the server cannot wait on it now: it answered moments ago and no
    // question to it is overdue, or no server listens at all (a connection is refused at once).
    bool answersNow() const;

    SoundServerWatch(const SoundServerWatch&) = delete;
    SoundServerWatch& operator=(const SoundServerWatch&) = delete;

signals:
    // Delivered on the thread this object lives in.
    void answerChanged(vellori::SoundServerWatch::Answer answer);

private:
    // Everything below runs on libpulse's thread, under its lock.
    void connect();
    void drop();
    void onContextState();
    void onTick();
    void ask();
    void replied();
    void failed(int error);
    void tell(Answer answer);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_time_event* ticker_ = nullptr;
    std::uint64_t connectingSince_ = 0;
    std::uint64_t retryAt_ = 0;

    std::atomic<Answer> answer_{Answer::Unknown};
    std::atomic<std::uint64_t> lastReply_{0};  // on libpulse's monotonic clock, microseconds
    std::atomic<std::uint64_t> askedAt_{0};    // the question under way, 0 without one
};

} // namespace vellori
