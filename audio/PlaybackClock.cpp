// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/PlaybackClock.h"

#include <algorithm>

namespace vellori {

PlaybackClock::PlaybackClock(qint64 lagLimitUs)
    : lagLimitUs_(lagLimitUs)
{
}

void PlaybackClock::start(qint64 nowUs)
{
    source_ = Source::Audio;
    positionUs_ = 0;
    startUs_ = nowUs;
    wallBaseUs_ = 0;
    wallStartUs_ = nowUs;
}

// Carries on from the last position, so the switch makes no jump. Only start() goes back to the
// audio.
void PlaybackClock::fallBackToWallClock(qint64 nowUs)
{
    source_ = Source::WallClock;
    wallBaseUs_ = positionUs_;
    wallStartUs_ = nowUs;
}

qint64 PlaybackClock::positionUs(qint64 nowUs, std::optional<qint64> audioUs, qint64 endUs)
{
    switch (source_) {
    case Source::Audio:
        if (!audioUs) {
            fallBackToWallClock(nowUs);
            break;
        }
        // An output that reports less than before cannot move the position back.
        positionUs_ = std::max(positionUs_, *audioUs);
        // With a limit of 1,000,000, 3,000,000 elapsed and 1,900,000 played, the lag is 1,100,000,
        // so the wall clock takes over from 1,900,000.
        if (positionUs_ < endUs && (nowUs - startUs_) - positionUs_ > lagLimitUs_)
            fallBackToWallClock(nowUs);
        break;
    case Source::WallClock:
        break;
    }
    // Tested a second time because the step above may have changed the source, which then answers
    // this same call.
    switch (source_) {
    case Source::Audio:
        return positionUs_;
    case Source::WallClock:
        positionUs_ = std::max(positionUs_, wallBaseUs_ + (nowUs - wallStartUs_));
        return positionUs_;
    }
    return positionUs_;
}

} // namespace vellori
