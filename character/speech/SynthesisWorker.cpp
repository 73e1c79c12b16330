// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/speech/SynthesisWorker.h"

#include <utility>

namespace vellori {

// Keeps one thread that takes the newest text, synthesises it chunk by chunk, writes each chunk to
// the output and then waits until the listener is close enough for more. Callers only change the
// state under lock_ and signal a condition: wake_ for new work, room_ for a job held back by the
// margin. wantedJob_ decides at each chunk whether a job goes on; 0 means none, as numbers start
// at 1. thread_ is the last member, so run() starts once the others are built.
SynthesisWorker::SynthesisWorker(QObject* parent, qint64 marginSamples)
    : QObject(parent)
    , marginSamples_(marginSamples)
    , thread_([this] { run(); })
{
}

SynthesisWorker::~SynthesisWorker()
{
    {
        std::lock_guard guard(lock_);
        quitting_ = true;
        pending_.reset();
        wantedJob_ = 0;
        output_ = nullptr;
    }
    wake_.notify_one();
    room_.notify_one();
    // The thread may be in either wait, hence both signals above; in the middle of a synthesis it
    // stops at its next chunk, when play() finds the job unwanted.
    thread_.join();
}

quint64 SynthesisWorker::start(const QString& text, const VoiceSettings& voice, AudioOutput* output)
{
    quint64 number = 0;
    {
        std::lock_guard guard(lock_);
        number = ++lastNumber_;
        pending_ = Job{number, text, voice};
        wantedJob_ = number;
        output_ = output;
        reached_ = 0;
    }
    wake_.notify_one();
    room_.notify_one();
    return number;
}

void SynthesisWorker::prepare(const VoiceSettings& voice)
{
    {
        std::lock_guard guard(lock_);
        preparing_ = voice;
    }
    wake_.notify_one();
}

void SynthesisWorker::cancel()
{
    {
        std::lock_guard guard(lock_);
        pending_.reset();
        wantedJob_ = 0;
        output_ = nullptr;
    }
    room_.notify_one();
}

void SynthesisWorker::silence()
{
    std::lock_guard guard(lock_);
    // wantedJob_ stays, so play() still returns true and the chunks and their marks keep coming.
    output_ = nullptr;
}

bool SynthesisWorker::play(quint64 job, const QByteArray& pcm)
{
    // Held while writing, so that cancel() and silence() return only once no audio of the
    // job they end can still be on its way to the output.
    std::lock_guard guard(lock_);
    if (wantedJob_ != job)
        return false;
    if (output_)
        output_->write(pcm);
    return true;
}

void SynthesisWorker::reach(quint64 job, qint64 sample)
{
    {
        std::lock_guard guard(lock_);
        // A late report for an earlier job must not open room for the current one.
        if (job != wantedJob_ || sample <= reached_)
            return;
        reached_ = sample;
    }
    room_.notify_one();
}

bool SynthesisWorker::waitForRoom(quint64 job, qint64 produced)
{
    std::unique_lock guard(lock_);
    // With a margin of 1000, 1500 samples produced and 400 reached, the lead of 1100 waits;
    // reaching 501 makes it 999 and synthesis goes on.
    room_.wait(guard, [&] { return quitting_ || wantedJob_ != job || produced - reached_ < marginSamples_; });
    return !quitting_ && wantedJob_ == job;
}

std::optional<SynthesisWorker::Job> SynthesisWorker::nextJob()
{
    std::unique_lock guard(lock_);
    wake_.wait(guard, [this] { return quitting_ || pending_ || preparing_; });
    while (!quitting_ && !pending_ && preparing_) {
        const VoiceSettings voice = *std::exchange(preparing_, std::nullopt);
        // Loading can take long, and holding the lock would block start() and cancel() meanwhile.
        // A text that arrives during it ends the loop and goes before any further loading.
        guard.unlock();
        prepareSynthesis(voice);
        guard.lock();
        wake_.wait(guard, [this] { return quitting_ || pending_ || preparing_; });
    }
    if (quitting_)
        return std::nullopt;
    std::optional<Job> job = std::move(pending_);
    // A moved-from optional still holds a value, so without this the same job would be taken
    // again.
    pending_.reset();
    return job;
}

void SynthesisWorker::run()
{
    while (std::optional<Job> job = nextJob()) {
        const quint64 number = job->number;
        qint64 produced = 0;
        const SynthesisOutcome outcome
            = synthesizeSpeech(job->text, job->voice, [this, number, &produced](SpeechChunk&& chunk) {
                  if (!play(number, chunk.pcm))
                      return false;
                  produced += chunk.pcm.size() / 2;
                  emit chunkReady(number, chunk);
                  return waitForRoom(number, produced);
              });
        // Also emitted for a job cut short, but not for one replaced or dropped before nextJob()
        // took it.
        emit jobEnded(number, outcome);
    }
}

} // namespace vellori
