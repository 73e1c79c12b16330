// SPDX-License-Identifier: GPL-3.0-or-later
// Where a speech stands from the sound server's timing report.
#include <gtest/gtest.h>

#include "audio/SampleFormat.h"
#include "audio/StreamPosition.h"

using namespace vellori;

namespace {

// Checks playedMicroseconds against a table of timing reports, each giving how far the stream has
// been read, what the sink still holds, and how old the report is. Positions count from the
// speech's own first byte, so every row is built around start.
constexpr qint64 ms = 1000;
constexpr qint64 start = 1'000'000;  // the speech's first byte, far into the stream

// Bytes of `milliseconds` of speech audio (a multiple of 20 ms gives whole samples).
constexpr qint64 bytes(qint64 milliseconds)
{
    return milliseconds * outputSampleRate / 1000 * 2;
}

struct Report {
    const char* what;
    StreamTiming timing;
    // Length of the speech handed over so far; the position never passes it.
    qint64 writtenMs;
    qint64 ageUs;
    qint64 expectedUs;
};

class StreamPosition : public testing::TestWithParam<Report> {};

TEST_P(StreamPosition, IsWhatTheSinkHasPlayedOfTheSpeech)
{
    const Report& report = GetParam();
    EXPECT_EQ(playedMicroseconds(report.timing, SpeechSpan{start, bytes(report.writtenMs)}, report.ageUs,
                                 outputSampleRate),
              report.expectedUs)
        << report.what;
}

// Read up to 500 ms with 40 ms still in the sink gives 460, and a report 20 ms old makes it 480.
// After running dry, 20 of the sink's 40 ms are no longer speech, so 1000 - 20 = 980; 30 ms later
// that would be 1010, held at 1000. Results below zero, such as 20 - 60, become 0.
INSTANTIATE_TEST_SUITE_P(
    Reports, StreamPosition,
    testing::Values(
        Report{"waiting to fill up", {start, 40 * ms, bytes(2000), false}, 1000, 10 * ms, 0},
        Report{"playing, as reported", {start + bytes(500), 40 * ms, 0, true}, 1000, 0, 460 * ms},
        Report{"playing, moved on since", {start + bytes(500), 40 * ms, 0, true}, 1000, 20 * ms, 480 * ms},
        Report{"playing, the server stalled", {start + bytes(500), 40 * ms, 0, true}, 1000, 1000 * ms,
               (500 - 40) * ms + longestExtrapolationUs},
        Report{"ran dry, the sink still plays the last of it", {start + bytes(1000), 40 * ms, bytes(20), false},
               1000, 0, 980 * ms},
        Report{"ran dry and played out", {start + bytes(1000), 40 * ms, bytes(20), false}, 1000, 30 * ms,
               1000 * ms},
        Report{"never past what was handed over", {start + bytes(300), 0, 0, true}, 300, 50 * ms, 300 * ms},
        Report{"the last speech still sounding", {start - bytes(100), 40 * ms, 0, true}, 1000, 0, 0},
        Report{"sink holds more than was taken", {start + bytes(20), 60 * ms, 0, true}, 1000, 0, 0}),
    [](const testing::TestParamInfo<Report>& info) { return std::to_string(info.index); });

} // namespace
