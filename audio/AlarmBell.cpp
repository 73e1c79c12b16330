// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/AlarmBell.h"

#include "audio/BellTone.h"
#include "audio/PulseAudioOutput.h"
#include "audio/SampleFormat.h"
#include "audio/WaveSound.h"

namespace vellori {

namespace {

// Less sound than this is no sound worth the name (an empty or cut file): repeated, it
// would buzz rather than ring.
constexpr qint64 shortestSoundUs = 20'000;
// Enough queued at the server to ride out a busy moment; little enough to hold no memory.
constexpr qint64 aheadUs = 2'000'000;

qint64 microsecondsOf(const QByteArray& pcm)
{
    return pcm.size() / qint64(sizeof(qint16)) * 1'000'000 / outputSampleRate;
}

} // namespace

AlarmBell::AlarmBell(OutputMaker makeOutput, std::chrono::milliseconds longest)
    : makeOutput_(std::move(makeOutput))
{
    limit_.setSingleShot(true);
    limit_.setInterval(longest);
    connect(&limit_, &QTimer::timeout, this, [this] { silence(); });
    topUpTimer_.setInterval(250);
    connect(&topUpTimer_, &QTimer::timeout, this, [this] { topUp(); });
}

AlarmBell::~AlarmBell()
{
    silence();
}

std::unique_ptr<AudioOutput> AlarmBell::alarmStream()
{
    return std::make_unique<PulseAudioOutput>(StreamLabel{"Alarm", "alarm"});
}

void AlarmBell::ring(const QString& soundPath)
{
    silence();
    limit_.start();
    WaveSound sound = readWaveFile(soundPath);
    if (!sound.fault.isEmpty())
        return ringTone(QStringLiteral("The alarm sound cannot be played: %1.").arg(sound.fault));
    if (microsecondsOf(sound.pcm) < shortestSoundUs)
        return ringTone(QStringLiteral("The alarm sound %1 holds no sound.").arg(soundPath));
    state_ = State::RingingFile;
    repeat(std::move(sound.pcm));
}

void AlarmBell::silence()
{
    switch (state_) {
    case State::Silent:
        return;
    case State::RingingFile:
    case State::RingingTone:
        state_ = State::Silent;
        limit_.stop();
        topUpTimer_.stop();
        output_->discard();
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

void AlarmBell::ringTone(const QString& fault)
{
    qWarning("%s The alarm rings with a tone instead.", qUtf8Printable(fault));
    state_ = State::RingingTone;
    repeat(bellToneBeat());
}

void AlarmBell::repeat(QByteArray pass)
{
    if (!output_)
        output_ = makeOutput_();
    pass_ = std::move(pass);
    passMicroseconds_ = microsecondsOf(pass_);
    writtenMicroseconds_ = 0;
    output_->begin();
    topUp();
    topUpTimer_.start();
}

void AlarmBell::topUp()
{
    // No sound server: nothing is played, so nothing more is queued either.
    const std::optional<qint64> played = output_->playedMicroseconds();
    if (!played && writtenMicroseconds_ > 0)
        return;
    // Each pass follows the last without a gap, as a bell rings on.
    while (writtenMicroseconds_ - played.value_or(0) < aheadUs) {
        output_->write(pass_);
        writtenMicroseconds_ += passMicroseconds_;
    }
}

} // namespace vellori
