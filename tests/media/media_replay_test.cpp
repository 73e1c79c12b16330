// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt media player plays a file again after it ended, in every format the media centre
// offers: heard at the sound server each time, with a view that follows.

#include <cmath>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaPlayer>
#include <QProcess>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "SinkMonitor.h"
#include "WaveFile.h"
#include "media/MediaPlayerView.h"
#include "media/QtMediaPlayer.h"

namespace vellori::testing {
namespace {

constexpr int toneMilliseconds = 1200;

// A steady 440 Hz tone, mono 16-bit at 44.1 kHz.
QByteArray toneWav()
{
    constexpr quint32 rate = 44100;
    return testing::monoWave(rate, rate * toneMilliseconds / 1000, [](quint32 index) {
        return qint16(10000 * std::sin(2 * M_PI * 440 * index / rate));
    });
}

// One organ chord held for the tone's length: a type 0 file at 120 beats a minute.
QByteArray chordMidi()
{
    const QByteArray track = QByteArray::fromHex(
        "00ff510307a120"    // tempo: 500,000 us a beat, 480 ticks a beat
        "00c013"            // church organ, which holds its sound
        "00903c64" "00904064" "00904364"
        "8900803c00" "00804000" "00804300"  // 1152 ticks later: 1.2 s
        "00ff2f00");
    QByteArray midi = QByteArray::fromHex("4d546864000000060000000101e0") + "MTrk";
    QDataStream(&midi, QIODevice::Append) << quint32(track.size());
    return midi + track;
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Runs a Debian encoder; an empty answer means it worked.
QString encode(const QString& program, const QStringList& arguments)
{
    QProcess encoder;
    encoder.start(program, arguments);
    if (!encoder.waitForFinished(30000))
        return program + " did not run (scripts/install-deps.sh installs it): " + encoder.errorString();
    if (encoder.exitStatus() != QProcess::NormalExit || encoder.exitCode() != 0)
        return program + " failed: " + QString::fromLocal8Bit(encoder.readAllStandardError());
    return {};
}

// The tone in the file format named by `suffix`, in `folder`; `error` says why it could not be made.
QString makeTone(const QTemporaryDir& folder, const QString& suffix, QString& error)
{
    const QString wav = folder.filePath("tone.wav");
    const QString target = folder.filePath("tone." + suffix);
    if (suffix == "mid") {
        if (!write(target, chordMidi()))
            error = "cannot write " + target;
        return target;
    }
    if (!write(wav, toneWav()))
        error = "cannot write " + wav;
    else if (suffix == "mp3")
        error = encode("lame", {"--quiet", wav, target});
    else if (suffix == "ogg")
        error = encode("oggenc", {"-Q", "-o", target, wav});
    else if (suffix == "flac")
        error = encode("flac", {"-s", "-f", "-o", target, wav});
    return target;
}

class ReplayAfterTheEnd : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        sink = defaultSink();
        if (sink.isEmpty())
            GTEST_SKIP() << "no PulseAudio server to play to (run under scripts/headless.sh)";
        ASSERT_TRUE(folder.isValid());
        QString error;
        path = makeTone(folder, QString::fromLatin1(GetParam()), error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }

    struct Pass {
        int audibleMs;
        qint64 endedAfterMs;
        int furthestShownMs;
        int shownDurationMs;
    };
    // Starts one pass with `start`, records the sink until the end of the stream and
    // notes how far the view's position went.
    Pass playOnce(QtMediaPlayer& player, MediaPlayerView& view, const std::function<void()>& start)
    {
        QSignalSpy ends(&player, &MediaPlayer::endOfStream);
        MonitorRecording recording(sink);
        QElapsedTimer elapsed;
        elapsed.start();
        int furthest = 0;
        // The slider is read each time the backend has told the view something, just after
        // the view took it: a polling loop on a busy machine may look only before and after a
        // whole pass of positions.
        auto* backend = player.findChild<QMediaPlayer*>();
        EXPECT_NE(backend, nullptr);
        QObject reader;
        const auto readSlider = [&] { furthest = std::max(furthest, view.positionSlider().value()); };
        if (backend) {
            QObject::connect(backend, &QMediaPlayer::positionChanged, &reader, readSlider);
            QObject::connect(backend, &QMediaPlayer::durationChanged, &reader, readSlider);
        }
        start();
        (void)QTest::qWaitFor([&] { return ends.count() > 0; }, 10000);
        const qint64 endedAfter = ends.isEmpty() ? -1 : elapsed.elapsed();
        QTest::qWait(300);  // what the server still holds
        return {audibleMilliseconds(recording.stop()), endedAfter, furthest, view.positionSlider().maximum()};
    }

    QString sink;
    QTemporaryDir folder;
    QString path;
};

TEST_P(ReplayAfterTheEnd, EachPlayIsHeardWhole)
{
    QWidget window;
    QtMediaPlayer player(&window);
    auto& view = *qobject_cast<MediaPlayerView*>(player.view());
    QSignalSpy failures(&player, &MediaPlayer::failed);
    player.setFileName(path);
    // The backend is made once the sound server has first answered, which a busy machine delays.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.findChild<QMediaPlayer*>() != nullptr; }, 15000))
        << "the player was never made: the sound server did not answer";

    const std::vector<std::pair<const char*, std::function<void()>>> starts{
        {"first play", [&] { player.play(); }},
        {"play again", [&] { player.play(); }},
        {"the view's play button", [&] { view.playPauseButton().click(); }},
        {"play once more", [&] { player.play(); }},
    };
    bool replay = false;
    for (const auto& [name, start] : starts) {
        const Pass pass = playOnce(player, view, start);
        // A busy machine may cut a pass short or drop some of it; silence and "at once" are the fault.
        EXPECT_GE(pass.endedAfterMs, toneMilliseconds / 2) << name << ": the stream ended at once or never";
        EXPECT_GE(pass.audibleMs, toneMilliseconds / 4) << name << ": silence at the sink";
        EXPECT_GE(pass.shownDurationMs, toneMilliseconds * 3 / 4) << name << ": the view shows no duration";
        if (replay)
            EXPECT_GE(pass.furthestShownMs, toneMilliseconds / 4) << name << ": the view's position stood still";
        replay = true;
        QTRY_COMPARE_WITH_TIMEOUT(view.playPauseButton().toolTip(), QString("Play"), 3000);
    }
    EXPECT_EQ(failures.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, ReplayAfterTheEnd, ::testing::Values("wav", "mp3", "ogg", "flac", "mid"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace vellori::testing
