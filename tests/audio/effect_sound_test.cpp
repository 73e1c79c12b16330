// SPDX-License-Identifier: GPL-3.0-or-later
// Animation sounds: WAVE files read into the program's own stream format, played on the
// real sound server, and a server that hangs (SIGSTOP) holds up nothing.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include "EventLoopStall.h"
#include "SinkMonitor.h"
#include "SourceAssets.h"
#include "audio/EffectSoundPlayer.h"
#include "audio/WaveSound.h"

namespace vellori {
namespace {

using testing::longestStall;
using testing::MonitorRecording;
using testing::PrivateSoundServer;

// Builds WAVE files in memory and holds decodeWave against a table of files it must read and files
// it must refuse: square makes the samples, wave wraps them in chunks, and little writes their
// numbers lowest byte first. The second test sends a real sound file through EffectSoundPlayer to
// a server of its own and listens at that server's sink. Its order matters: the sound is heard
// once, the server is frozen, and after the thaw it must be heard again.
QByteArray little(quint32 value, int bytes)
{
    QByteArray out(bytes, '\0');
    for (int index = 0; index < bytes; ++index)
        out[index] = char((value >> (8 * index)) & 0xff);
    return out;
}

QByteArray wave(int format, int channels, int rate, int bits, const QByteArray& data)
{
    const QByteArray fmt = little(format, 2) + little(channels, 2) + little(rate, 4)
        + little(rate * channels * bits / 8, 4) + little(channels * bits / 8, 2) + little(bits, 2);
    // The LIST chunk gives its size as 3 but takes up 4 bytes, as RIFF pads odd chunks to an even
    // length. A reader that skips it without the pad byte would miss "data" by one.
    const QByteArray body = "WAVE" + QByteArray("fmt ") + little(16, 4) + fmt + "LIST" + little(3, 4) + QByteArray("abc\0", 4)
        + "data" + little(data.size(), 4) + data;
    return "RIFF" + little(body.size(), 4) + body;
}

// A full-scale square of `frames` frames, each channel alike.
QByteArray square(int frames, int channels, int bits)
{
    QByteArray data;
    for (int frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < channels; ++channel) {
            // Starts high, so the first sample is a loud positive one. 8-bit WAVE samples are
            // unsigned around 128; wider ones are signed, and right() keeps the top bytes of the
            // 32-bit value: 0x7fffffff at 16 bits leaves ff 7f, which is 32767.
            const bool high = (frame / 10) % 2 == 0;
            if (bits == 8)
                data += char(high ? 0xff : 0x01);
            else
                data += little(high ? 0x7fffffffu : 0x80000001u, 4).right(bits / 8);
        }
    return data;
}

struct WaveCase {
    // Becomes part of the test's name: letters, digits and underscores only.
    const char* name;
    QByteArray file;
    qsizetype samples;  // at the speech rate; -1: refused
};

class WaveCases : public ::testing::TestWithParam<WaveCase> {};

TEST_P(WaveCases, ReadAtTheSpeechRateOrRefusedWithAReason)
{
    const WaveSound sound = decodeWave(GetParam().file);
    if (GetParam().samples < 0) {
        EXPECT_TRUE(sound.pcm.isEmpty());
        EXPECT_FALSE(sound.fault.isEmpty());
        return;
    }
    EXPECT_TRUE(sound.fault.isEmpty()) << sound.fault.toStdString();
    ASSERT_EQ(sound.pcm.size() / 2, GetParam().samples);
    const qint16 first = qFromLittleEndian<qint16>(sound.pcm.constData());
    EXPECT_GT(first, 30000);  // loud stays loud through mixing and rate conversion
}

// The good files last about a tenth of a second: 4410 frames at 44100 Hz come out as 2205 samples,
// 1102 at 11025 Hz as 2204. The cut file ends after 30 bytes, inside its fmt chunk.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaveCases,
    ::testing::Values(WaveCase{"mono16_44100", wave(1, 1, 44100, 16, square(4410, 1, 16)), 2205},
                      WaveCase{"stereo8_22050", wave(1, 2, 22050, 8, square(2205, 2, 8)), 2205},
                      WaveCase{"mono24_11025", wave(1, 1, 11025, 24, square(1102, 1, 24)), 2204},
                      WaveCase{"quad32_48000", wave(1, 4, 48000, 32, square(4800, 4, 32)), 2205},
                      WaveCase{"not_riff", QByteArray("OggS and more bytes"), -1},
                      WaveCase{"float", wave(3, 1, 44100, 32, QByteArray(400, '\0')), -1},
                      WaveCase{"no_channels", wave(1, 0, 44100, 16, QByteArray(400, '\0')), -1},
                      WaveCase{"twelve_bits", wave(1, 1, 44100, 12, QByteArray(400, '\0')), -1},
                      WaveCase{"no_data", wave(1, 1, 44100, 16, {}), -1},
                      WaveCase{"cut_short", wave(1, 1, 44100, 16, square(441, 1, 16)).left(30), -1}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty recording is not loud; 3000 is about a tenth of full scale.
bool loud(const QByteArray& recording)
{
    const auto* samples = reinterpret_cast<const qint16*>(recording.constData());
    for (qsizetype index = 0; index < recording.size() / 2; ++index)
        if (std::abs(samples[index]) > 3000)
            return true;
    return false;
}

TEST(EffectSoundsOnTheSoundServer, PlayAndAHungServerHoldsNothingUp)
{
    PrivateSoundServer server;
    if (!server.isRunning())
        GTEST_SKIP() << "no pulseaudio to start a sound server of the test's own";
    const QString fanfare = testing::sourceAsset("merlin-fanfare.wav");
    EffectSoundPlayer player;
    {
        MonitorRecording recording(server.sink(), server.address());
        player.play(fanfare);
        EXPECT_TRUE(QTest::qWaitFor([&] { return loud(recording.recorded()); }, 10000));
    }

    server.freeze();
    const qint64 stall = longestStall(4000, [&] {
        player.play(fanfare);
        player.stopAll();
        player.play(fanfare);
    });
    // A hung server held the loop for as long as it was stopped: seconds, not a slow tick.
    EXPECT_LT(stall, 2000);
    // A player made while the server hangs does not wait for it either.
    const qint64 making = longestStall(500, [&] { EffectSoundPlayer another; another.play(fanfare); });
    // The second player is also destroyed inside the lambda, so its teardown meets the hung server
    // too.
    EXPECT_LT(making, 2000);
    server.thaw();

    MonitorRecording recording(server.sink(), server.address());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // Played anew at each check: some play has to be heard within 15 seconds, not necessarily
        // the first after the thaw.
        player.play(fanfare);
        return loud(recording.recorded());
    }, 15000));
}

} // namespace
} // namespace vellori
