// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/BellTone.h"

#include <cmath>
#include <numbers>

#include "audio/SampleFormat.h"

namespace vellori {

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

} // namespace vellori
