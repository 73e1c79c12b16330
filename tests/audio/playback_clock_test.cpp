// SPDX-License-Identifier: GPL-3.0-or-later
// The playing position: the audio's while it plays, the wall clock's when it cannot.
#include <gtest/gtest.h>

#include "audio/PlaybackClock.h"

using namespace vellori;

namespace {

constexpr qint64 ms = 1000;
constexpr qint64 end = 5000 * ms;

struct Reading {
    qint64 nowUs;
    std::optional<qint64> audioUs;
    qint64 expectedUs;
    PlaybackClock::Source expectedSource;
};

void play(std::initializer_list<Reading> readings)
{
    PlaybackClock clock;  // audio may lag the wall clock by a second
    clock.start(0);
    for (const Reading& reading : readings) {
        EXPECT_EQ(clock.positionUs(reading.nowUs, reading.audioUs, end), reading.expectedUs)
            << "at " << reading.nowUs / ms << " ms";
        EXPECT_EQ(clock.source(), reading.expectedSource) << "at " << reading.nowUs / ms << " ms";
    }
}

using Source = PlaybackClock::Source;

TEST(PlaybackClock, FollowsPlayingAudioEvenWhenItRunsLate)
{
    play({{10 * ms, 0, 0, Source::Audio},
          {800 * ms, 0, 0, Source::Audio},  // a slow start is not a stall yet
          {900 * ms, 100 * ms, 100 * ms, Source::Audio},
          {1500 * ms, 700 * ms, 700 * ms, Source::Audio},
          {1600 * ms, 650 * ms, 700 * ms, Source::Audio}});  // never backwards
}

TEST(PlaybackClock, RunsOnTheWallClockWithoutAudio)
{
    play({{0, std::nullopt, 0, Source::WallClock},
          {250 * ms, std::nullopt, 250 * ms, Source::WallClock},
          {6000 * ms, std::nullopt, 6000 * ms, Source::WallClock}});
}

TEST(PlaybackClock, AudioThatStallsLagsOrBreaksHandsOverWhereItStood)
{
    play({{500 * ms, 400 * ms, 400 * ms, Source::Audio},
          {1400 * ms, 400 * ms, 400 * ms, Source::Audio},
          {1600 * ms, 400 * ms, 400 * ms, Source::WallClock},  // over a second behind
          {2600 * ms, 3000 * ms, 1400 * ms, Source::WallClock}});  // and stays on it

    // Audio that moves, but at half speed, is as late in the end.
    play({{1000 * ms, 500 * ms, 500 * ms, Source::Audio},
          {2000 * ms, 1000 * ms, 1000 * ms, Source::Audio},
          {2200 * ms, 1100 * ms, 1100 * ms, Source::WallClock},
          {2300 * ms, 1150 * ms, 1200 * ms, Source::WallClock}});

    play({{500 * ms, 400 * ms, 400 * ms, Source::Audio},
          {600 * ms, std::nullopt, 400 * ms, Source::WallClock},
          {700 * ms, 450 * ms, 500 * ms, Source::WallClock}});
}

TEST(PlaybackClock, AudioRestingAtTheEndIsNotAStall)
{
    play({{5000 * ms, end, end, Source::Audio}, {9000 * ms, end, end, Source::Audio}});
}

} // namespace
