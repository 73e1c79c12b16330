// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How far the sound server has played one speech, worked out from its latest timing
// report: what it has taken from the stream, less what still waits in the sink's own
// buffer, moved on by the time since the report while it plays.

#include <QtGlobal>

namespace vellori {

// One timing report of a playback stream (indices in bytes of the stream).
struct StreamTiming {
    qint64 readIndex = 0;         // bytes the server has taken from the stream
    qint64 sinkLatencyUs = 0;     // how long taken audio waits in the sink before it sounds
    qint64 sinceUnderrunBytes = 0;  // silence handed to the sink since the stream ran dry
    bool playing = false;         // false: the stream ran dry or waits to fill up
};

struct SpeechSpan {
    qint64 startIndex = 0;    // stream index of the speech's first byte
    qint64 writtenBytes = 0;  // bytes of the speech handed to the server so far
};

// A report older than this is not moved on any further: the server has stalled, and the
// position waits for it rather than running ahead of the sound.
inline constexpr qint64 longestExtrapolationUs = 100'000;

// Microseconds of `speech` played `ageUs` after `timing` was current, for mono 16-bit
// audio at `sampleRate`; between zero and what was handed over.
qint64 playedMicroseconds(const StreamTiming& timing, const SpeechSpan& speech, qint64 ageUs,
                          int sampleRate);

} // namespace vellori
