// SPDX-License-Identifier: GPL-3.0-or-later
// Speech reaching a real sound server: a PulseAudio null sink whose monitor is recorded.
// Runs under scripts/headless.sh, which starts a private server; skipped without one.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>
#include <QAudioDevice>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "character/speech/EspeakSynthesis.h"
#include "character/speech/PulseAudioOutput.h"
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

// Records what the sink plays (16-bit stereo at 44.1 kHz) in small pieces, so that what
// has come through can be read at any moment.
class MonitorRecording {
public:
    static constexpr int rate = 44100;

    explicit MonitorRecording(const QString& sink, const QString& serverAddress = {})
    {
        QStringList arguments{QStringLiteral("-d"), sink + QStringLiteral(".monitor"),
                              QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                              QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"),
                              QStringLiteral("--latency-msec=5")};
        if (!serverAddress.isEmpty())
            arguments.prepend(QStringLiteral("--server=") + serverAddress);
        recorder_.start(QStringLiteral("parec"), arguments);
        recorder_.waitForStarted(3000);
        // Recording has begun once the sink's silence comes through; if it never does, the
        // test's own check on the recording reports it.
        if (!QTest::qWaitFor([this] { return recorder_.bytesAvailable() > 0; }, 3000))
            qWarning("parec delivered nothing within 3 s");
    }
    ~MonitorRecording() { stop(); }

    // Everything recorded so far.
    const QByteArray& recorded()
    {
        recorded_ += recorder_.readAllStandardOutput();
        return recorded_;
    }
    qsizetype frames() { return recorded().size() / 4; }
    QByteArray stop()
    {
        if (recorder_.state() != QProcess::NotRunning) {
            recorder_.terminate();
            recorder_.waitForFinished(3000);
        }
        return recorded();
    }

private:
    QProcess recorder_;
    QByteArray recorded_;
};

// Whether the 1 ms of stereo frames from `frame` on is louder than a whisper.
bool audibleAt(const QByteArray& recording, qsizetype frame)
{
    const auto* samples = reinterpret_cast<const qint16*>(recording.constData());
    constexpr qsizetype window = MonitorRecording::rate / 1000;
    double energy = 0;
    for (qsizetype index = frame * 2; index < (frame + window) * 2; ++index)
        energy += double(samples[index]) * samples[index];
    return std::sqrt(energy / (window * 2)) > 300;
}

// The first audible frame at or after `from`.
std::optional<qsizetype> onsetAfter(const QByteArray& recording, qsizetype from)
{
    const qsizetype frames = recording.size() / 4 - MonitorRecording::rate / 1000;
    for (qsizetype frame = from; frame < frames; frame += 10)
        if (audibleAt(recording, frame))
            return frame;
    return std::nullopt;
}

// Milliseconds of the recording louder than a whisper, in 10 ms windows.
int audibleMilliseconds(const QByteArray& recording)
{
    int audible = 0;
    for (qsizetype frame = 0; (frame + 441) * 4 <= recording.size(); frame += 441)
        audible += audibleAt(recording, frame) ? 10 : 0;
    return audible;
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

// What the output says it has played is what the sink has played: compared, moment by
// moment, with the tone's length so far at the sink's monitor. The monitor gets the sound
// when the sink takes it, a sink latency ahead of its playing, and the recorder passes it
// on a few milliseconds late: both are far inside the bound (here the median offset is
// 10 to 30 ms).
TEST_F(SoundServer, PlayedPositionIsWhatTheSinkHasPlayed)
{
    constexpr qint64 boundMs = 100;
    const QByteArray tone = toneOf(1000);
    MonitorRecording recording(sink_);
    PulseAudioOutput output;

    enum class Ending { PlayedWhole, CutShort };
    for (const Ending ending : {Ending::PlayedWhole, Ending::PlayedWhole, Ending::CutShort, Ending::PlayedWhole}) {
        QTest::qWait(300);  // silence between speeches, so each has its own onset
        const qsizetype beginFrame = recording.frames();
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
            playedMs = output.playedMicroseconds().value_or(-1'000'000) / 1000;
            const std::optional<qsizetype> onset = onsetAfter(recording.recorded(), beginFrame);
            const qint64 heardMs = onset ? (recording.frames() - *onset) * 1000 / MonitorRecording::rate : 0;
            if (playedMs >= 100 && playedMs <= 900)  // starts and ends round to a recorder piece
                offsetsMs.push_back(playedMs - heardMs);
        }
        ASSERT_GE(offsetsMs.size(), 20u) << "the output never reported the tone playing";
        std::sort(offsetsMs.begin(), offsetsMs.end());
        // A recorder starved by a busy machine delivers late, which only makes the heard
        // length short for a moment; the median stands, and the output never reports less
        // than has already been heard.
        EXPECT_LE(std::abs(offsetsMs[offsetsMs.size() / 2]), boundMs) << "median of reported minus heard";
        EXPECT_GE(offsetsMs.front(), -boundMs) << "reported behind what was heard";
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
        inputs = runQuietly(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
        return inputs.contains(QStringLiteral("application.name = \"Vellori\""));
    }, 3000)) << inputs.toStdString();
    EXPECT_TRUE(inputs.contains(QStringLiteral("media.role = \"a11y\"")));
    EXPECT_TRUE(inputs.contains(QStringLiteral("media.name = \"Speech\"")));
    EXPECT_FALSE(inputs.contains(QStringLiteral("QtPulseAudio")));
}

// A sound server of the test's own, started and stopped at will.
class PrivateSoundServer {
public:
    PrivateSoundServer() = default;
    ~PrivateSoundServer() { stop(); }

    QString address() const { return QStringLiteral("unix:") + folder_.filePath(QStringLiteral("native")); }
    bool start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_.path());
        environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), folder_.path());
        environment.insert(QStringLiteral("PULSE_STATE_PATH"), folder_.path());
        server_.setProcessEnvironment(environment);
        server_.start(QStringLiteral("pulseaudio"),
                      {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                       QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                       QStringLiteral("--system=false"), QStringLiteral("-F"), QStringLiteral("/dev/null"),
                       QStringLiteral("-L"),
                       QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=")
                           + folder_.filePath(QStringLiteral("native")),
                       QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=private_sink")});
        return server_.waitForStarted(3000) && QTest::qWaitFor([this] { return !inputs().isNull(); }, 5000);
    }
    void stop()
    {
        if (server_.state() == QProcess::NotRunning)
            return;
        server_.kill();
        server_.waitForFinished(3000);
    }
    // The server's playback streams as pactl lists them; null when it does not answer.
    QString inputs() const
    {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("--server=") + address(), QStringLiteral("list"),
                                              QStringLiteral("sink-inputs")});
        if (!pactl.waitForFinished(3000) || pactl.exitCode() != 0)
            return {};
        return QString::fromUtf8(pactl.readAllStandardOutput()) + u' ';
    }

private:
    QTemporaryDir folder_;
    QProcess server_;
};

// Points libpulse at `address` for as long as it lives.
class ServerAddress {
public:
    explicit ServerAddress(const QString& address)
        : previous_(qgetenv("PULSE_SERVER"))
    {
        qputenv("PULSE_SERVER", address.toUtf8());
    }
    ~ServerAddress()
    {
        if (previous_.isEmpty())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", previous_);
    }

private:
    QByteArray previous_;
};

// Voice off: the balloon runs its length by the clock and nothing reaches the sink; a
// softer voice reaches it softer.
TEST(SoundServerOfItsOwn, VoiceOffIsSilentAndASofterVoiceIsSofter)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
        GTEST_SKIP() << "no pulseaudio to start";
    // Silence is asserted: no other test's sound may reach this sink.
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    ServerAddress address(server.address());
    const QString sentence = QStringLiteral("Hello, I am Merlin. It is nine o'clock.");
    const qint64 duration = millisecondsFromSamples(synthesizeWhole(sentence, {}).sampleCount());
    const auto loudness = [&](const VoiceSettings& voice, bool voiceOn, qint64* tookMs) {
        MonitorRecording recording(QStringLiteral("private_sink"), server.address());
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
    ServerAddress address(server.address());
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.inputs().contains(u"Vellori"); }, 3000));

    // It goes away mid-sentence: the speech still ends, about when it would have.
    clock.start();
    server.stop();
    ASSERT_TRUE(finished.wait(duration + 3000));
    EXPECT_LE(clock.elapsed(), duration + 1500);

    // And it comes back once more.
    ASSERT_TRUE(server.start());
    presenter.speak(sentence, QRect(400, 300, 128, 128));
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.inputs().contains(u"Vellori"); }, 3000));
    ASSERT_TRUE(finished.wait(duration + 3000));
}

} // namespace
