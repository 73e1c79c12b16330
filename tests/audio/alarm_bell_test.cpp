// SPDX-License-Identifier: GPL-3.0-or-later
// The alarm bell: the alarm sound over and over without a gap until silenced or for five
// minutes, the program's own tone when the sound cannot play, and a hung sound server that
// holds nothing up.

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "EventLoopStall.h"
#include "SinkMonitor.h"
#include "SourceAssets.h"
#include "WarningLog.h"
#include "WaveFile.h"
#include "audio/AlarmBell.h"
#include "audio/AudioOutput.h"
#include "audio/BellTone.h"
#include "audio/SampleFormat.h"

namespace vellori::testing {
namespace {

// An output that has played exactly what the test says, of what it was given.
class SteppedOutput : public AudioOutput {
public:
    struct Log {
        QByteArray written;
        int begins = 0;
        int discards = 0;
        std::optional<qint64> playedUs = 0;
    };
    explicit SteppedOutput(Log& log) : log_(log) {}
    void begin() override { ++log_.begins; log_.written.clear(); }
    void write(const QByteArray& pcm) override { log_.written += pcm; }
    void end() override {}
    void discard() override { ++log_.discards; }
    std::optional<qint64> playedMicroseconds() const override { return log_.playedUs; }

private:
    Log& log_;
};

// A WAVE file of `milliseconds` of a loud square, 16-bit mono at the streams' own rate.
QByteArray squareWave(int milliseconds)
{
    const quint32 samples = quint32(outputSampleRate) * quint32(milliseconds) / 1000;
    return testing::monoWave(quint32(outputSampleRate), samples, [](quint32 index) {
        return qint16((index / 20) % 2 ? 12000 : -12000);
    });
}

class BellOnASteppedOutput : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString soundFile(const QByteArray& bytes)
    {
        const QString path = folder.filePath("alarm.wav");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    AlarmBell::OutputMaker output()
    {
        return [this] { return std::make_unique<SteppedOutput>(log); };
    }

    QTemporaryDir folder;
    SteppedOutput::Log log;
};

TEST_F(BellOnASteppedOutput, RepeatsTheSoundWithoutAGapAsItPlaysUntilSilenced)
{
    const QString path = soundFile(squareWave(1000));
    const QByteArray pass = squareWave(1000).mid(44);
    AlarmBell bell(output());
    bell.ring(path);
    ASSERT_TRUE(bell.isRinging());
    EXPECT_FALSE(bell.isRingingTone());
    // Two seconds queued ahead of the speaker, whole passes one after the other.
    EXPECT_EQ(log.written, pass + pass);
    log.playedUs = 1'500'000;
    QTRY_COMPARE_WITH_TIMEOUT(log.written.size(), 4 * pass.size(), 5000);
    EXPECT_EQ(log.written, pass.repeated(4));

    bell.silence();
    EXPECT_FALSE(bell.isRinging());
    EXPECT_EQ(log.discards, 1);
    // Played on, the server asks for nothing more after the silence.
    log.playedUs = 4'000'000;
    QTest::qWait(600);
    EXPECT_EQ(log.written.size(), 4 * pass.size());
}

TEST_F(BellOnASteppedOutput, QueuesNoMoreWhileTheServerPlaysNothing)
{
    AlarmBell bell(output());
    log.playedUs = std::nullopt;  // no sound server
    bell.ring(soundFile(squareWave(500)));
    const qsizetype first = log.written.size();
    EXPECT_GT(first, 0);
    QTest::qWait(600);
    EXPECT_EQ(log.written.size(), first);
    EXPECT_TRUE(bell.isRinging());
}

TEST_F(BellOnASteppedOutput, FallsSilentAfterTheLongestRing)
{
    AlarmBell bell(output(), std::chrono::milliseconds(300));
    bell.ring(soundFile(squareWave(1000)));
    EXPECT_TRUE(bell.isRinging());
    QTRY_VERIFY_WITH_TIMEOUT(!bell.isRinging(), 5000);
    EXPECT_EQ(log.discards, 1);
}

// A WAV header that announces a second of sound, and no sound after it.
QByteArray headerOnlyWave()
{
    QByteArray wav = squareWave(1000);
    wav.truncate(44);
    return wav;
}

struct BadSound {
    const char* name;
    QByteArray bytes;  // null: no file at all
    const char* said;  // in the warning, beside the file's path
};

class BadAlarmSound : public BellOnASteppedOutput, public ::testing::WithParamInterface<BadSound> {};

TEST_P(BadAlarmSound, RingsTheToneAndSaysSoOnce)
{
    const QString path = GetParam().bytes.isNull() ? folder.filePath("alarm.wav") : soundFile(GetParam().bytes);
    WarningLog warnings;
    AlarmBell bell(output());
    bell.ring(path);
    EXPECT_TRUE(bell.isRingingTone());
    EXPECT_TRUE(log.written.startsWith(bellToneBeat()));
    ASSERT_EQ(warnings.lines.size(), 1);
    EXPECT_TRUE(warnings.lines[0].contains(path)) << warnings.lines[0].toStdString();
    EXPECT_TRUE(warnings.lines[0].contains(GetParam().said)) << warnings.lines[0].toStdString();
    EXPECT_TRUE(warnings.lines[0].contains("tone"));
    bell.silence();
    EXPECT_FALSE(bell.isRinging());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadAlarmSound,
    ::testing::Values(BadSound{"missing", QByteArray(), "No such file"}, BadSound{"empty", QByteArray(""), "not a WAVE"},
                      BadSound{"corrupt", QByteArray(8192, '\x5a'), "not a WAVE"},
                      BadSound{"header_only", headerOnlyWave(), "no sound"},
                      BadSound{"a_blip", squareWave(10), "holds no sound"}),
    [](const auto& info) { return std::string(info.param.name); });

// The real stream on a sound server of the test's own, so that the silence after the bell
// is not broken by another test's sound.
class BellAtTheSink : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.isRunning())
            GTEST_SKIP() << "no pulseaudio to start a sound server of the test's own";
    }
    PrivateSoundServer server;
    const QString alarmSound = sourceAsset(QStringLiteral("alarm.wav"));
};

TEST_F(BellAtTheSink, ToneOfABadSoundIsHeardUntilSilenced)
{
    WarningLog warnings;
    AlarmBell bell;
    MonitorRecording recording(server.sink(), server.address());
    // Moments on the recording's clock: the recorder may hand over its sound late on a
    // busy machine, but it drops none.
    QElapsedTimer sinceRecording;
    sinceRecording.start();
    bell.ring("/nonexistent/vellori/alarm.wav");
    ASSERT_TRUE(bell.isRingingTone());
    ASSERT_TRUE(QTest::qWaitFor([&] { return audibleMilliseconds(recording.recorded()) > 0; }, 15000));
    const qint64 heardFrom = sinceRecording.elapsed();
    QTest::qWait(3000);
    const qint64 silencedAt = sinceRecording.elapsed();
    bell.silence();
    QTest::qWait(1500);
    const QByteArray heard = recording.stop();
    // The tone beats half of each second: in 3 s at least two beats heard, then nothing.
    EXPECT_GE(audibleMilliseconds(heard, heardFrom, silencedAt), 800);
    EXPECT_EQ(audibleMilliseconds(heard, silencedAt + 500), 0) << "the tone went on after the bell was silenced";
}

TEST_F(BellAtTheSink, AHungServerHoldsNothingUpAndTheBellRingsWhenItIsBack)
{
    AlarmBell bell;
    server.freeze();
    // Rung, topped up and silenced while the server hangs: the loop never waits on it.
    const qint64 stall = longestStall(3000, [&] {
        if (bell.isRinging())
            bell.silence();
        else
            bell.ring(alarmSound);
    });
    EXPECT_LT(stall, 2000);
    bell.ring(alarmSound);
    EXPECT_LT(longestStall(1000, [] {}), 2000);
    server.thaw();

    MonitorRecording recording(server.sink(), server.address());
    EXPECT_TRUE(QTest::qWaitFor([&] { return audibleMilliseconds(recording.recorded()) > 0; }, 15000))
        << "the bell was not heard once the server was back";
    EXPECT_FALSE(bell.isRingingTone());
}

} // namespace
} // namespace vellori::testing
