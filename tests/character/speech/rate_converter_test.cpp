// SPDX-License-Identifier: GPL-3.0-or-later
// A 16 kHz voice brought to the speech rate: its tones keep their level, their mirror
// images above the voice's band stay far below hearing, and chunks change nothing.
#include <cmath>
#include <complex>
#include <numbers>
#include <gtest/gtest.h>

#include "character/speech/RateConverter.h"

using namespace vellori;

namespace {

constexpr int voiceRate = 16000;
constexpr int speechRate = 22050;

std::vector<short> tone(double hertz, int count)
{
    std::vector<short> samples(size_t(count), 0);
    for (int index = 0; index < count; ++index)
        samples[size_t(index)] = short(std::lround(10000 * std::sin(2 * std::numbers::pi * hertz * index / voiceRate)));
    return samples;
}

QByteArray convertInChunks(const std::vector<short>& samples, int chunk)
{
    RateConverter converter(voiceRate, speechRate, 1.0);
    QByteArray out;
    for (size_t start = 0; start < samples.size(); start += size_t(chunk))
        converter.convert(samples.data() + start, int(std::min(samples.size() - start, size_t(chunk))), out);
    converter.finish(out);
    return out;
}

// The amplitude of one frequency in the middle second of `pcm`, away from its ends.
double amplitudeAt(const QByteArray& pcm, double hertz)
{
    const auto* samples = reinterpret_cast<const qint16*>(pcm.constData());
    std::complex<double> sum;
    const int from = speechRate / 4;
    for (int index = from; index < from + speechRate; ++index)
        sum += double(samples[index]) * std::polar(1.0, -2 * std::numbers::pi * hertz * index / speechRate);
    return 2 * std::abs(sum) / speechRate;
}

double decibels(double ratio)
{
    return 20 * std::log10(ratio);
}

TEST(RateConverter, TonesKeepTheirLevelAndTheirImagesStayFarBelow)
{
    // A tone's image lies at the voice's rate less the tone, folded into the speech band.
    const std::pair<double, double> tones[] = {{1000, speechRate - (voiceRate - 1000)}, {6000, voiceRate - 6000}};
    for (const auto& [hertz, image] : tones) {
        SCOPED_TRACE(hertz);
        const std::vector<short> input = tone(hertz, 2 * voiceRate);
        const QByteArray out = convertInChunks(input, 320);
        EXPECT_NEAR(out.size() / 2, 2 * speechRate, 1);
        EXPECT_NEAR(decibels(amplitudeAt(out, hertz) / 10000), 0, 1.0);
        EXPECT_LT(decibels(amplitudeAt(out, image) / 10000), -60);
    }
}

TEST(RateConverter, ChunksChangeNothingAndARestartBeginsAfresh)
{
    const std::vector<short> input = tone(440, 5000);
    const QByteArray whole = convertInChunks(input, 5000);
    for (const int chunk : {1, 7, 320, 4999})
        EXPECT_EQ(convertInChunks(input, chunk), whole) << chunk;

    RateConverter converter(voiceRate, speechRate, 1.0);
    QByteArray first;
    converter.convert(input.data(), 3000, first);
    converter.restart();
    QByteArray again;
    converter.convert(input.data(), int(input.size()), again);
    converter.finish(again);
    EXPECT_EQ(again, whole);
}

} // namespace
