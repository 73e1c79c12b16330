// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The playing position of one speech: the audio output's own when it plays, else the wall
// clock, so that the balloon, the mouth and the end of speech never wait on broken audio.

#include <optional>
#include <QtGlobal>

namespace vellori {

class PlaybackClock {
public:
    enum class Source { Audio, WallClock };

    // Audio that falls behind the wall clock by more than `lagLimitUs` (it stalled, or
    // plays slow) is taken for broken.
    explicit PlaybackClock(qint64 lagLimitUs = 1'000'000);

    void start(qint64 nowUs);
    // `audioUs`: what the output says it has played; nullopt when it cannot play.
    // `endUs`: where the speech ends as far as known; audio that reached it is not late.
    qint64 positionUs(qint64 nowUs, std::optional<qint64> audioUs, qint64 endUs);

    Source source() const { return source_; }

private:
    void fallBackToWallClock(qint64 nowUs);

    qint64 lagLimitUs_;
    Source source_ = Source::Audio;
    qint64 positionUs_ = 0;
    qint64 startUs_ = 0;
    qint64 wallBaseUs_ = 0;     // position when the wall clock took over
    qint64 wallStartUs_ = 0;    // time when the wall clock took over
};

} // namespace vellori
