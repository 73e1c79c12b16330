// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An audio output for tests: it records what it is given and plays it as told (not at
// all, stuck at the start, or faster than real time up to the end of what it was given).

#include <algorithm>
#include <mutex>
#include <QElapsedTimer>

#include "audio/AudioOutput.h"
#include "character/speech/SpeechMarks.h"

namespace vellori {

class ScriptedAudioOutput : public AudioOutput {
public:
    enum class Behaviour { Broken, Stalled, Fast };

    explicit ScriptedAudioOutput(Behaviour behaviour, int speed = 1)
        : behaviour_(behaviour)
        , speed_(speed)
    {
    }

    // Speech writes from its synthesis thread: everything written is kept under the lock.
    void begin() override
    {
        std::lock_guard guard(lock_);
        ++begins;
        written_.clear();
        playing_ = true;
        clock_.start();
    }
    void write(const QByteArray& pcm) override
    {
        std::lock_guard guard(lock_);
        if (playing_)
            written_ += pcm;
        else
            ++lateWrites_;
    }
    void end() override { ++ends; }
    void discard() override
    {
        std::lock_guard guard(lock_);
        ++discards;
        playing_ = false;
    }

    std::optional<qint64> playedMicroseconds() const override
    {
        std::lock_guard guard(lock_);
        switch (behaviour_) {
        case Behaviour::Broken:
            return std::nullopt;
        case Behaviour::Stalled:
            return 0;
        case Behaviour::Fast: {
            // Like a real sink, it cannot have played more than it was given.
            const qint64 givenUs = written_.size() / 2 * 1'000'000 / speechSampleRate;
            return std::min(clock_.isValid() ? clock_.nsecsElapsed() / 1000 * speed_ : 0, givenUs);
        }
        }
        return std::nullopt;
    }
    // The audio of the current sound.
    QByteArray written() const
    {
        std::lock_guard guard(lock_);
        return written_;
    }
    // Writes that came after the sound was discarded, before the next began.
    int lateWrites() const
    {
        std::lock_guard guard(lock_);
        return lateWrites_;
    }

    int begins = 0;
    int ends = 0;
    int discards = 0;

private:
    Behaviour behaviour_;
    int speed_;
    mutable std::mutex lock_;
    QByteArray written_;
    bool playing_ = false;
    int lateWrites_ = 0;
    QElapsedTimer clock_;
};

} // namespace vellori
