#include "character/speech/SynthesisWorker.h"

namespace vellori {

SynthesisWorker::SynthesisWorker(QObject* parent)
    : QObject(parent)
    , thread_([this] { run(); })
{
}

SynthesisWorker::~SynthesisWorker()
{
    {
        std::lock_guard guard(lock_);
        quitting_ = true;
        pending_.reset();
    }
    wantedJob_ = 0;
    wake_.notify_one();
    thread_.join();
}

quint64 SynthesisWorker::start(const QString& text, const VoiceSettings& voice)
{
    quint64 number = 0;
    {
        std::lock_guard guard(lock_);
        number = ++lastNumber_;
        pending_ = Job{number, text, voice};
    }
    wantedJob_ = number;
    wake_.notify_one();
    return number;
}

void SynthesisWorker::cancel()
{
    {
        std::lock_guard guard(lock_);
        pending_.reset();
    }
    wantedJob_ = 0;
}

std::optional<SynthesisWorker::Job> SynthesisWorker::nextJob()
{
    std::unique_lock guard(lock_);
    wake_.wait(guard, [this] { return quitting_ || pending_.has_value(); });
    if (quitting_)
        return std::nullopt;
    std::optional<Job> job = std::move(pending_);
    pending_.reset();
    return job;
}

void SynthesisWorker::run()
{
    prepareSynthesis();
    while (std::optional<Job> job = nextJob()) {
        const quint64 number = job->number;
        const SynthesisOutcome outcome
            = synthesizeSpeech(job->text, job->voice, [this, number](SpeechChunk&& chunk) {
                  if (wantedJob_ != number)
                      return false;
                  emit chunkReady(number, chunk);
                  return true;
              });
        emit jobEnded(number, outcome);
    }
}

} // namespace vellori
