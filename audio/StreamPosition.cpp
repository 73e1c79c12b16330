// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/StreamPosition.h"

#include <algorithm>

namespace vellori {

namespace {

qint64 microsecondsOf(qint64 bytes, int sampleRate)
{
    return bytes / 2 * 1'000'000 / sampleRate;
}

} // namespace

qint64 playedMicroseconds(const StreamTiming& timing, const SpeechSpan& speech, qint64 ageUs,
                          int sampleRate)
{
    const qint64 readUs = microsecondsOf(timing.readIndex - speech.startIndex, sampleRate);
    const qint64 sinceReportUs = std::clamp<qint64>(ageUs, 0, longestExtrapolationUs);
    qint64 playedUs = readUs - timing.sinkLatencyUs + sinceReportUs;
    if (!timing.playing) {
        // Dry: nothing more is taken, and the silence the sink took since pushes the last
        // of the speech out of its buffer.
        playedUs += microsecondsOf(timing.sinceUnderrunBytes, sampleRate);
        playedUs = std::min(playedUs, readUs);
    }
    return std::clamp<qint64>(playedUs, 0, microsecondsOf(speech.writtenBytes, sampleRate));
}

} // namespace vellori
