// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a stream's audio goes. Its user (speech, the effects, the bell) hands it one sound
// at a time and reads back how much of that sound has been played; tests put in outputs
// that fail or stall. Speech writes from its synthesis thread while the rest is called
// from the event loop, so an output takes calls from two threads at once.

#include <optional>
#include <QByteArray>
#include <QtGlobal>

namespace vellori {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // A new speech starts; what was not played of the previous one is dropped.
    virtual void begin() = 0;
    // More of the speech's audio: mono 16-bit PCM at outputSampleRate. Dropped after a
    // discard(), until the next begin().
    virtual void write(const QByteArray& pcm) = 0;
    // The speech's audio is complete.
    virtual void end() = 0;
    // Drops the audio not played yet (the speech was cut short).
    virtual void discard() = 0;
    // Microseconds of the current speech played so far; nullopt when nothing can play.
    virtual std::optional<qint64> playedMicroseconds() const = 0;
};

} // namespace vellori
