// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/AlarmBell.h"

#include "app/MediaPlayer.h"

namespace vellori {

namespace {

// Less than this of the media played: the file held no sound worth the name (an empty or
// cut one), and replaying it would spin without a sound.
constexpr qint64 shortestSoundMs = 20;

} // namespace

AlarmBell::AlarmBell(MediaPlayer& player, std::chrono::milliseconds longest)
    : player_(player)
{
    limit_.setSingleShot(true);
    limit_.setInterval(longest);
    connect(&limit_, &QTimer::timeout, this, [this] { silence(); });
    // Queued: the next pass starts after the player's own handling of the last one is done.
    connect(&player_, &MediaPlayer::endOfStream, this, [this] { passEnded(); }, Qt::QueuedConnection);
    connect(&player_, &MediaPlayer::failed, this, [this](const QString& reason) { soundFailed(reason); },
            Qt::QueuedConnection);
}

AlarmBell::~AlarmBell() = default;

void AlarmBell::ring(const QString& soundPath)
{
    silence();
    state_ = State::RingingFile;
    sound_ = soundPath;
    limit_.start();
    startPass();
}

void AlarmBell::silence()
{
    switch (state_) {
    case State::Silent:
        return;
    case State::RingingFile:
        state_ = State::Silent;
        limit_.stop();
        // An empty name ends what the player was playing.
        player_.setFileName(QString());
        return;
    case State::RingingTone:
        state_ = State::Silent;
        limit_.stop();
        tone_.stop();
        return;
    }
}

bool AlarmBell::isRinging() const
{
    return state_ != State::Silent;
}

bool AlarmBell::isRingingTone() const
{
    return state_ == State::RingingTone;
}

void AlarmBell::startPass()
{
    player_.setFileName(sound_);
    player_.play();
}

void AlarmBell::passEnded()
{
    switch (state_) {
    case State::Silent:
    case State::RingingTone:
        return;
    case State::RingingFile:
        if (player_.reachedMilliseconds() < shortestSoundMs) {
            ringTone(QStringLiteral("The alarm sound %1 holds no sound.").arg(sound_));
            return;
        }
        startPass();
        return;
    }
}

void AlarmBell::soundFailed(const QString& reason)
{
    switch (state_) {
    case State::Silent:
    case State::RingingTone:
        return;
    case State::RingingFile:
        ringTone(reason);
        return;
    }
}

void AlarmBell::ringTone(const QString& fault)
{
    qWarning("%s The alarm rings with a tone instead.", qUtf8Printable(fault));
    state_ = State::RingingTone;
    player_.setFileName(QString());
    tone_.start();
}

} // namespace vellori
