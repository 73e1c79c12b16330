// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An audio output for tests: it records what it is given and plays it as told (not at
// all, stuck at the start, or faster than real time up to the end of what it was given).

#include <algorithm>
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

    void begin() override
    {
        ++begins;
        written.clear();
        clock_.start();
    }
    void write(const QByteArray& pcm) override { written += pcm; }
    void end() override { ++ends; }
    void discard() override { ++discards; }

    std::optional<qint64> playedMicroseconds() const override
    {
        switch (behaviour_) {
        case Behaviour::Broken:
            return std::nullopt;
        case Behaviour::Stalled:
            return 0;
        case Behaviour::Fast: {
            // Like a real sink, it cannot have played more than it was given.
            const qint64 givenUs = written.size() / 2 * 1'000'000 / speechSampleRate;
            return std::min(clock_.isValid() ? clock_.nsecsElapsed() / 1000 * speed_ : 0, givenUs);
        }
        }
        return std::nullopt;
    }

    QByteArray written;
    int begins = 0;
    int ends = 0;
    int discards = 0;

private:
    Behaviour behaviour_;
    int speed_;
    QElapsedTimer clock_;
};

} // namespace vellori
