// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs speech synthesis on its own thread, one text at a time, so speaking never blocks
// the windows; a new text cuts the one in progress short. Its audio goes from this thread
// straight to the output, so the first sound never waits for a busy event loop. Synthesis
// keeps only a bounded margin of audio ahead of what the listener has reached, so a long
// text costs no more memory than a short one.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <QObject>

#include "audio/AudioOutput.h"
#include "character/speech/SpeechSynthesis.h"

namespace vellori {

class SynthesisWorker : public QObject {
    Q_OBJECT
public:
    // Audio that synthesis may run ahead of the listener: a few sentences.
    static constexpr qint64 defaultMarginSamples = 8 * speechSampleRate;

    explicit SynthesisWorker(QObject* parent = nullptr, qint64 marginSamples = defaultMarginSamples);
    ~SynthesisWorker() override;

    // Returns the job number that the signals of this text carry. Its audio is written to
    // `output` from the worker's thread (none: it is not heard); the output must have begun
    // its sound, and stay until this text has ended or been cut short.
    quint64 start(const QString& text, const VoiceSettings& voice, AudioOutput* output);
    // Loads the voice's data while nothing is spoken, so that its first text need not wait.
    void prepare(const VoiceSettings& voice);
    // Drops the pending text and cuts the running one short. Once this returns, no audio
    // of it reaches the output.
    void cancel();
    // The rest of the running text goes on unheard: once this returns, none of its audio
    // reaches the output.
    void silence();
    // The listener has reached `sample` of job `job`: synthesis may go on to the margin past it.
    void reach(quint64 job, qint64 sample);

signals:
    // Both are emitted from the worker thread: receivers get them queued on their own. A
    // chunk is told after its audio was written.
    void chunkReady(quint64 job, const vellori::SpeechChunk& chunk);
    void jobEnded(quint64 job, vellori::SynthesisOutcome outcome);

private:
    struct Job {
        quint64 number = 0;
        QString text;
        VoiceSettings voice;
    };

    void run();
    std::optional<Job> nextJob();
    // Writes `pcm` of `job` to its output; false when the job is no longer wanted.
    bool play(quint64 job, const QByteArray& pcm);
    // Waits until `produced` samples of `job` lie within the margin; false when the job is no longer wanted.
    bool waitForRoom(quint64 job, qint64 produced);

    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable room_;
    const qint64 marginSamples_;
    qint64 reached_ = 0;  // of the wanted job
    std::optional<Job> pending_;
    AudioOutput* output_ = nullptr;  // of the wanted job
    std::optional<VoiceSettings> preparing_;
    bool quitting_ = false;
    quint64 lastNumber_ = 0;
    std::atomic<quint64> wantedJob_{0};
    std::thread thread_;
};

} // namespace vellori
