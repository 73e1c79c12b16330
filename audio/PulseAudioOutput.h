// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plays one stream of sound (speech, the animations' sounds or the bell) on the PulseAudio
// server (or PipeWire's stand-in for it) through one small stream, and reads back what the
// server has actually played from its timing reports. Everything is asynchronous: no call
// waits on the server, so a server that is missing, stalls or goes away never blocks the
// program; it merely reports nothing played.

#include <cstdint>
#include <deque>
#include <optional>
#include <QByteArray>

#include "audio/AudioOutput.h"
#include "audio/StreamPosition.h"

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;

namespace vellori {

// What a mixer shows for a stream, and its media role.
struct StreamLabel {
    const char* name = "Speech";
    // Spoken words that read the screen aloud: neither an alert sound ("event"), which
    // users silence, nor a call ("phone"), which pauses the music that is playing.
    const char* role = "a11y";
};

class PulseAudioOutput : public AudioOutput {
public:
    // Starts connecting at once, so that the first speech finds the stream ready.
    explicit PulseAudioOutput(StreamLabel label = {});
    ~PulseAudioOutput() override;

    void begin() override;
    void write(const QByteArray& pcm) override;
    void end() override;
    void discard() override;
    std::optional<qint64> playedMicroseconds() const override;

    PulseAudioOutput(const PulseAudioOutput&) = delete;
    PulseAudioOutput& operator=(const PulseAudioOutput&) = delete;

private:
    enum class Link { Absent, Connecting, Ready, Lost };

    // The connection and the stream live on libpulse's own thread; every call from the
    // program takes that thread's lock and returns without waiting for the server.
    struct Lock {
        explicit Lock(pa_threaded_mainloop* loop);
        ~Lock();
        pa_threaded_mainloop* loop;
    };

    void connect();
    void disconnect();
    void openStream();
    void onContextState();
    void onStreamState();
    void feed();
    void requestTiming();
    void onTiming(bool success);
    void onTick();
    void onIdle();
    void stopTicking();
    void resume();
    bool soundHeardToItsEnd() const;

    const StreamLabel label_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* ticker_ = nullptr;
    pa_time_event* idleTimer_ = nullptr;
    Link link_ = Link::Absent;
    bool corked_ = true;

    // The current sound.
    bool playing_ = false;
    bool ended_ = false;
    bool triggered_ = false;
    std::deque<QByteArray> pending_;  // not yet handed to the server
    qsizetype pendingOffset_ = 0;     // bytes of pending_.front() already handed over
    qint64 written_ = 0;              // bytes handed to the server
    std::optional<qint64> startIndex_;
    bool timingRequested_ = false;
    std::optional<StreamTiming> timing_;
    std::uint64_t timingAt_ = 0;  // when timing_ was current, on libpulse's monotonic clock
};

} // namespace vellori
