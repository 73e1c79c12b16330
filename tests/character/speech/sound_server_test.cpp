// SPDX-License-Identifier: GPL-3.0-or-later
// Speech reaching a real sound server: a PulseAudio null sink whose monitor is recorded.
// Runs under scripts/headless.sh, which starts a private server; skipped without one.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include "character/speech/SpeechSynthesis.h"
#include "audio/PulseAudioOutput.h"
#include "character/speech/SpeechPresenter.h"

#include "SinkMonitor.h"

using namespace vellori;
using vellori::testing::audibleMilliseconds;
using vellori::testing::defaultSink;
using vellori::testing::MonitorRecording;
using vellori::testing::playbackStreams;
using vellori::testing::PrivateSoundServer;

namespace {

constexpr int rate = 44100;

// Stereo frames of 16 bits.
qsizetype frames(const QByteArray& recording)
{
    return recording.size() / 4;
}

// Whether the 1 ms of stereo frames from `frame` on is louder than a whisper.
bool audibleAt(const QByteArray& recording, qsizetype frame)
{
    const auto* samples = reinterpret_cast<const qint16*>(recording.constData());
    constexpr qsizetype window = rate / 1000;
    double energy = 0;
    for (qsizetype index = frame * 2; index < (frame + window) * 2; ++index)
        energy += double(samples[index]) * samples[index];
    return std::sqrt(energy / (window * 2)) > 300;
}

// The first audible frame at or after `from`.
std::optional<qsizetype> onsetAfter(const QByteArray& recording, qsizetype from)
{
    const qsizetype last = frames(recording) - rate / 1000;
    for (qsizetype frame = from; frame < last; frame += 10)
        if (audibleAt(recording, frame))
            return frame;
    return std::nullopt;
}

// A second of a loud tone, as speech audio.
QByteArray toneOf(int milliseconds)
{
    const int samples = int(samplesFromMilliseconds(milliseconds));
    QByteArray tone(samples * 2, Qt::Uninitialized);
    auto* data = reinterpret_cast<qint16*>(tone.data());
    for (int index = 0; index < samples; ++index)
        data[index] = qint16(8000 * std::sin(index * 0.12));
    return tone;
}

class SoundServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        sink_ = defaultSink();
        if (sink_.isEmpty())
            GTEST_SKIP() << "no PulseAudio server to play to (run under scripts/headless.sh)";
    }
    QString sink_;
};

TEST_F(SoundServer, SpokenSentenceIsHeardAtTheSink)
{
    const QString sentence = QStringLiteral("Hello, I am Merlin. It is nine o'clock.");
    const qint64 duration = millisecondsFromSamples(synthesizeWhole(sentence, {}).sampleCount());

    MonitorRecording recording(sink_);
    SpeechPresenter presenter;
    QSignalSpy finished(&presenter, &SpeechPresenter::finished);
    presenter.speak(sentence, QRect(400, 300, 128, 128));
    ASSERT_TRUE(finished.wait(int(duration) + 5000));
    QTest::qWait(1500);  // what the server still holds
    const QByteArray recorded = recording.stop();

    ASSERT_GT(recorded.size(), 44100 * 4) << "recorded under a second";
    // Speech has pauses between words; most of it is sound.
    EXPECT_GT(audibleMilliseconds(recorded), duration / 2)
        << "of " << duration << " ms, recorded " << recorded.size() / 4 / 44.1 << " ms";
}

// What the output says it has played is what the sink has played: compared, moment by
// moment, with the tone's length so far at the sink's monitor. The monitor gets the sound
// when the sink takes it, a sink latency ahead of its playing, and the recorder passes it
// on a few milliseconds late: both are far inside the bound (here the median offset is
// 10 to 30 ms). The sink is this test's alone: another test's sound in the silence before
// the tone would be taken for its onset.
TEST(SoundServerOfItsOwn, PlayedPositionIsWhatTheSinkHasPlayed)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
        GTEST_SKIP() << "no pulseaudio to start";
    PrivateSoundServer server;
    ASSERT_TRUE(server.isRunning());
    constexpr qint64 boundMs = 100;
    const QByteArray tone = toneOf(1000);
    MonitorRecording recording(server.sink(), server.address());
    PulseAudioOutput output;

    enum class Ending { PlayedWhole, CutShort };
    for (const Ending ending : {Ending::PlayedWhole, Ending::PlayedWhole, Ending::CutShort, Ending::PlayedWhole}) {
        QTest::qWait(300);  // silence between speeches, so each has its own onset
        const qsizetype beginFrame = frames(recording.recorded());
        output.begin();
        EXPECT_EQ(output.playedMicroseconds().value_or(-1), 0);
        output.write(tone);
        output.end();

        std::vector<qint64> offsetsMs;  // reported minus heard
        QElapsedTimer clock;
        clock.start();
        const qint64 stopAtMs = ending == Ending::CutShort ? 500 : 1000;
        qint64 playedMs = 0;
        while (playedMs < stopAtMs && clock.elapsed() < 5000) {
            QTest::qWait(5);
            // Heard first: a pause between the two readings then only makes the report
            // seem ahead, never behind.
            const std::optional<qsizetype> onset = onsetAfter(recording.recorded(), beginFrame);
            const qint64 heardMs = onset ? (frames(recording.recorded()) - *onset) * 1000 / rate : 0;
            playedMs = output.playedMicroseconds().value_or(-1'000'000) / 1000;
            if (playedMs >= 100 && playedMs <= 900)  // starts and ends round to a recorder piece
                offsetsMs.push_back(playedMs - heardMs);
        }
        ASSERT_GE(offsetsMs.size(), 20u) << "the output never reported the tone playing";
        std::sort(offsetsMs.begin(), offsetsMs.end());
        // A recorder starved by a busy machine delivers late, which only makes the heard
        // length short for a moment, and a sound server starved of its timing answers leaves
        // the report behind for a moment; the median stands, and the report is behind what
        // was heard at few moments.
        EXPECT_LE(std::abs(offsetsMs[offsetsMs.size() / 2]), boundMs) << "median of reported minus heard";
        EXPECT_GE(offsetsMs[offsetsMs.size() / 10], -boundMs) << "reported behind what was heard";
        if (ending == Ending::CutShort)
            output.discard();
    }
}

TEST_F(SoundServer, SpeechIsNamedForTheMixer)
{
    PulseAudioOutput output;
    output.begin();
    output.write(toneOf(1000));
    output.end();
    QString inputs;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        inputs = playbackStreams();
        return inputs.contains(QStringLiteral("application.name = \"Vellori\""));
    }, 3000)) << inputs.toStdString();
    EXPECT_TRUE(inputs.contains(QStringLiteral("media.role = \"a11y\"")));
    EXPECT_TRUE(inputs.contains(QStringLiteral("media.name = \"Speech\"")));
    EXPECT_FALSE(inputs.contains(QStringLiteral("QtPulseAudio")));
}

// Voice off: the balloon runs its length by the clock and nothing reaches the sink; a
// softer voice reaches it softer.
TEST(SoundServerOfItsOwn, VoiceOffIsSilentAndASofterVoiceIsSofter)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
        GTEST_SKIP() << "no pulseaudio to start";
    // Silence is asserted: no other test's sound may reach this sink.
    PrivateSoundServer server;
    ASSERT_TRUE(server.isRunning());
    const QString sentence = QStringLiteral("Hello, I am Merlin. It is nine o'clock.");
    const qint64 duration = millisecondsFromSamples(synthesizeWhole(sentence, {}).sampleCount());
    const auto loudness = [&](const VoiceSettings& voice, bool voiceOn, qint64* tookMs) {
        MonitorRecording recording(server.sink(), server.address());
        SpeechPresenter presenter;
        presenter.setVoice(voice);
        presenter.setVoiceOn(voiceOn);
        QSignalSpy finished(&presenter, &SpeechPresenter::finished);
        QElapsedTimer clock;
        clock.start();
        presenter.speak(sentence, QRect(400, 300, 128, 128));
        EXPECT_TRUE(finished.wait(int(duration) + 5000));
        *tookMs = clock.elapsed();
        QTest::qWait(800);
        const QByteArray recorded = recording.stop();
        const auto* samples = reinterpret_cast<const qint16*>(recorded.constData());
        double energy = 0;
        for (qsizetype index = 0; index < recorded.size() / 2; ++index)
            energy += double(samples[index]) * samples[index];
        return std::sqrt(energy / std::max<qsizetype>(1, recorded.size() / 2));
    };
    qint64 silentMs = 0;
    qint64 softMs = 0;
    qint64 fullMs = 0;
    const double silent = loudness({}, false, &silentMs);
    const double soft = loudness(VoiceSettings{.volume = 25}, true, &softMs);
    const double full = loudness(VoiceSettings{.volume = 100}, true, &fullMs);
    EXPECT_LT(silent, 30) << "voice off, yet heard";
    EXPECT_GE(silentMs, duration - 100) << "voice off, the balloon still takes the sentence's time";
    EXPECT_GT(full, 300);
    EXPECT_LT(soft, full * 0.5) << "soft " << soft << ", full " << full;
    EXPECT_GT(soft, 30);
}

TEST(SoundServerComesAndGoes, SpeechGoesOnByTheWallClockAndReturnsToTheServer)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
        GTEST_SKIP() << "no pulseaudio to start";
    const QString sentence = QStringLiteral("Hello, I am Merlin. It is nine o'clock.");
    const int duration = int(millisecondsFromSamples(synthesizeWhole(sentence, {}).sampleCount()));
    PrivateSoundServer server;
    server.stop();
    SpeechPresenter presenter;
    QSignalSpy finished(&presenter, &SpeechPresenter::finished);
    QElapsedTimer clock;

    // No server at all: the speech runs its length by the wall clock.
    clock.start();
    presenter.speak(sentence, QRect(400, 300, 128, 128));
    ASSERT_TRUE(finished.wait(duration + 3000));
    EXPECT_GE(clock.elapsed(), duration - 100);

    // The server appears: the next speech plays through it.
    ASSERT_TRUE(server.start());
    presenter.speak(sentence, QRect(400, 300, 128, 128));
    EXPECT_TRUE(QTest::qWaitFor([&] { return playbackStreams(server.address()).contains(u"Vellori"); }, 3000));

    // It goes away mid-sentence: the speech still ends, about when it would have.
    clock.start();
    server.stop();
    ASSERT_TRUE(finished.wait(duration + 3000));
    EXPECT_LE(clock.elapsed(), duration + 1500);

    // And it comes back once more.
    ASSERT_TRUE(server.start());
    presenter.speak(sentence, QRect(400, 300, 128, 128));
    EXPECT_TRUE(QTest::qWaitFor([&] { return playbackStreams(server.address()).contains(u"Vellori"); }, 3000));
    ASSERT_TRUE(finished.wait(duration + 3000));
}

} // namespace
