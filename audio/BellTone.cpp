// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/BellTone.h"

#include <cmath>
#include <numbers>

#include "audio/PulseAudioOutput.h"
#include "audio/SampleFormat.h"

namespace vellori {

namespace {

constexpr qint64 beatMicroseconds = 1'000'000;
// Enough queued at the server to ride out a busy moment; little enough to hold no memory.
constexpr qint64 aheadMicroseconds = 2'000'000;

} // namespace

QByteArray bellToneBeat()
{
    constexpr int rate = outputSampleRate;
    constexpr int toneSamples = rate / 2;
    // Soft edges: a tone switched on or off in one step clicks.
    constexpr int edgeSamples = rate / 200;
    // Half of full scale: loud enough to wake, with no clipping.
    constexpr double amplitude = 16384;
    QByteArray beat(rate * qsizetype(sizeof(qint16)), '\0');
    auto* samples = reinterpret_cast<qint16*>(beat.data());
    for (int index = 0; index < toneSamples; ++index) {
        const int fromEdge = std::min(index, toneSamples - 1 - index);
        const double envelope = fromEdge < edgeSamples ? double(fromEdge) / edgeSamples : 1.0;
        samples[index] = qint16(std::lround(amplitude * envelope * std::sin(2 * std::numbers::pi * 880 * index / rate)));
    }
    return beat;
}

BellTone::BellTone()
    : beat_(bellToneBeat())
{
    topUpTimer_.setInterval(250);
    connect(&topUpTimer_, &QTimer::timeout, this, [this] { topUp(); });
}

BellTone::~BellTone()
{
    stop();
}

void BellTone::start()
{
    if (!output_)
        output_ = std::make_unique<PulseAudioOutput>(StreamLabel{"Alarm", "alarm"});
    stop();
    sounding_ = true;
    writtenMicroseconds_ = 0;
    output_->begin();
    topUp();
    topUpTimer_.start();
}

void BellTone::stop()
{
    topUpTimer_.stop();
    if (sounding_ && output_)
        output_->discard();
    sounding_ = false;
}

void BellTone::topUp()
{
    // No sound server: nothing is played, so nothing more is queued either.
    const std::optional<qint64> played = output_->playedMicroseconds();
    if (!played && writtenMicroseconds_ > 0)
        return;
    while (writtenMicroseconds_ - played.value_or(0) < aheadMicroseconds) {
        output_->write(beat_);
        writtenMicroseconds_ += beatMicroseconds;
    }
}

} // namespace vellori
