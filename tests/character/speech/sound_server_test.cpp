// Speech reaching a real sound server: a PulseAudio null sink whose monitor is recorded.
// Runs under scripts/headless.sh, which starts a private server; skipped without one.
#include <cmath>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "character/speech/EspeakSynthesis.h"
#include "character/speech/SinkAudioOutput.h"
#include "character/speech/SpeechPresenter.h"

using namespace vellori;

namespace {

QString runQuietly(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(3000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The sink to record, or nothing when there is no server to play to.
QString defaultSink()
{
    if (QMediaDevices::defaultAudioOutput().isNull())
        return {};
    return runQuietly(QStringLiteral("pactl"), {QStringLiteral("get-default-sink")});
}

// Records what the sink plays: 16-bit stereo at 44.1 kHz.
class MonitorRecording {
public:
    explicit MonitorRecording(const QString& sink)
    {
        recorder_.start(QStringLiteral("parec"),
                        {QStringLiteral("-d"), sink + QStringLiteral(".monitor"),
                         QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                         QStringLiteral("--rate=44100"), QStringLiteral("--channels=2")});
        recorder_.waitForStarted(3000);
        // Recording has begun once the sink's silence comes through; if it never does, the
        // test's own check on the recording reports it.
        if (!QTest::qWaitFor([this] { return recorder_.bytesAvailable() > 0; }, 3000))
            qWarning("parec delivered nothing within 3 s");
    }
    QByteArray stop()
    {
        recorder_.terminate();
        recorder_.waitForFinished(3000);
        return recorder_.readAllStandardOutput();
    }

private:
    QProcess recorder_;
};

// Milliseconds of the recording louder than a whisper, in 10 ms windows.
int audibleMilliseconds(const QByteArray& recording)
{
    const auto* samples = reinterpret_cast<const qint16*>(recording.constData());
    const qsizetype count = recording.size() / 2;
    constexpr qsizetype window = 441 * 2;  // 10 ms of stereo
    int audible = 0;
    for (qsizetype start = 0; start + window <= count; start += window) {
        double energy = 0;
        for (qsizetype index = start; index < start + window; ++index)
            energy += double(samples[index]) * samples[index];
        if (std::sqrt(energy / window) > 300)
            audible += 10;
    }
    return audible;
}

class SoundServer : public testing::Test {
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

TEST_F(SoundServer, PlayedPositionCountsEachSpeechFromItsStart)
{
    // One second of a loud tone per speech.
    QByteArray tone(speechSampleRate * 2, Qt::Uninitialized);
    auto* samples = reinterpret_cast<qint16*>(tone.data());
    for (int index = 0; index < speechSampleRate; ++index)
        samples[index] = qint16(8000 * std::sin(index * 0.12));

    SinkAudioOutput output;
    for (int speech = 0; speech < 2; ++speech) {
        output.begin();
        EXPECT_LT(output.playedMicroseconds().value_or(-1), 100'000) << "speech " << speech;
        output.write(tone);
        output.end();
        // Some servers take a second or two to start a new stream.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return output.playedMicroseconds().value_or(0) >= 950'000; }, 5000))
            << "speech " << speech;
        EXPECT_LE(output.playedMicroseconds().value_or(0), 1'200'000) << "speech " << speech;
    }
    EXPECT_GE(output.bytesTaken(), 2 * tone.size());
}

} // namespace
