/*
 * Turns reported audio progress into a position that never runs backwards between calls to
 * start(), moving to wall time when the audio gives no position or stalls.
 */
#include "character/speech/PlaybackClock.h"

#include <algorithm>

namespace vellori {

PlaybackClock::PlaybackClock(qint64 stallLimitUs)
    : stallLimitUs_(stallLimitUs)
{
}

void PlaybackClock::start(qint64 nowUs)
{
    source_ = Source::Audio;
    positionUs_ = 0;
    // Below zero, so that a first report of 0 still counts as an advance.
    lastAudioUs_ = -1;
    lastAdvanceAtUs_ = nowUs;
    wallBaseUs_ = 0;
    wallStartUs_ = nowUs;
}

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
        if (*audioUs > lastAudioUs_) {
            lastAudioUs_ = *audioUs;
            lastAdvanceAtUs_ = nowUs;
        }
        positionUs_ = std::max(positionUs_, *audioUs);
        // Standing still at or past endUs is no stall. With a limit of 500 and the last advance at
        // 1000, 1501 switches but 1500 does not.
        if (positionUs_ < endUs && nowUs - lastAdvanceAtUs_ > stallLimitUs_)
            fallBackToWallClock(nowUs);
        break;
    // Audio is not consulted again until start().
    case Source::WallClock:
        break;
    }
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
