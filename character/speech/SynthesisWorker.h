#pragma once
// Runs speech synthesis on its own thread, one text at a time, so speaking never blocks
// the windows; a new text cuts the one in progress short.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <QObject>

#include "character/speech/EspeakSynthesis.h"

namespace vellori {

class SynthesisWorker : public QObject {
    Q_OBJECT
public:
    explicit SynthesisWorker(QObject* parent = nullptr);
    ~SynthesisWorker() override;

    // Returns the job number that the signals of this text carry.
    quint64 start(const QString& text, const VoiceSettings& voice);
    // Drops the pending text and cuts the running one short.
    void cancel();

signals:
    // Both are emitted from the worker thread: receivers get them queued on their own.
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

    std::mutex lock_;
    std::condition_variable wake_;
    std::optional<Job> pending_;
    bool quitting_ = false;
    quint64 lastNumber_ = 0;
    std::atomic<quint64> wantedJob_{0};
    std::thread thread_;
};

} // namespace vellori
