// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt media player: failures are reported, never thrown; real media plays to its end.

#include "SourceAssets.h"
#include "media/QtMediaPlayer.h"

#include "media/MediaPlayerView.h"

#include <cmath>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMediaPlayer>
#include <QProcess>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace vellori {
namespace {

QString alarmSoundInSourceTree()
{
    return testing::sourceAsset("alarm.wav");
}

bool soundServerAnswers()
{
    QProcess pactl;
    pactl.start("pactl", {"info"});
    return pactl.waitForFinished(3000) && pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
}

TEST(MediaPlayer, MissingOrUnnamedFileReportsFailureWithoutThrowing)
{
    QWidget window;
    QtMediaPlayer player(&window);
    QSignalSpy failures(&player, &MediaPlayer::failed);
    QSignalSpy ends(&player, &MediaPlayer::endOfStream);

    player.setFileName("/nonexistent/vellori/alarm.wav");
    EXPECT_NO_THROW(player.play());
    ASSERT_EQ(failures.count(), 1);
    EXPECT_TRUE(failures.at(0).at(0).toString().contains("/nonexistent/vellori/alarm.wav"));

    player.setFileName(QString());
    EXPECT_NO_THROW(player.play());
    EXPECT_EQ(failures.count(), 2);
    EXPECT_EQ(ends.count(), 0);
}

TEST(MediaPlayer, FileThatIsNotMediaReportsFailure)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString path = directory.filePath("not-a-sound.wav");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();

    QWidget window;
    QtMediaPlayer player(&window);
    auto* view = qobject_cast<MediaPlayerView*>(player.view());
    QSignalSpy failures(&player, &MediaPlayer::failed);
    player.setFileName(path);
    EXPECT_NO_THROW(player.play());
    EXPECT_TRUE(failures.wait(10000));
    // Reported once, and the player's own button offers Play again.
    QTest::qWait(500);
    EXPECT_EQ(failures.count(), 1);
    EXPECT_EQ(view->playPauseButton().toolTip(), "Play");
    // Another try is answered again.
    player.setFileName(path);
    player.play();
    EXPECT_TRUE(failures.wait(10000));
    EXPECT_EQ(failures.count(), 2);
}

// A fifth of a second of 440 Hz as 16-bit mono WAV: each played name costs little time.
QByteArray shortTone()
{
    constexpr quint32 rate = 44100;
    constexpr quint32 samples = rate / 5;
    QByteArray pcm;
    QDataStream pcmOut(&pcm, QIODevice::WriteOnly);
    pcmOut.setByteOrder(QDataStream::LittleEndian);
    for (quint32 index = 0; index < samples; ++index)
        pcmOut << qint16(8000 * std::sin(2 * M_PI * 440 * index / rate));
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + pcm.size());
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(pcm.size());
    out.writeRawData(pcm.constData(), int(pcm.size()));
    return wav;
}

// The short tone under `name` in a fresh folder.
class PlayedFile {
public:
    explicit PlayedFile(const QString& name) : path_(directory_.filePath(name))
    {
        QFile file(path_);
        if (file.open(QIODevice::WriteOnly))
            file.write(shortTone());
    }
    const QString& path() const { return path_; }

private:
    QTemporaryDir directory_;
    QString path_;
};

class PlaysToItsEnd : public ::testing::TestWithParam<const char*> {};

// Blanks, letters beyond Latin, URL and shell characters are all part of a file's name.
INSTANTIATE_TEST_SUITE_P(Names, PlaysToItsEnd,
                         ::testing::Values("tone.wav", "My Alarm (copy) 1.wav", "Ünïcode 日本語 ålarm.wav",
                                           "$(touch pwned); `id` & 'q' \"x\" #1 ?.wav", "%20 + %zz.wav"));

TEST_P(PlaysToItsEnd, ShortSound)
{
    // Without a sound server Qt's player never reaches the end of the media.
    if (!soundServerAnswers())
        GTEST_SKIP() << "no sound server";
    const PlayedFile file(QString::fromUtf8(GetParam()));
    ASSERT_TRUE(QFileInfo(file.path()).isFile());
    QWidget window;
    QtMediaPlayer player(&window);
    QSignalSpy failures(&player, &MediaPlayer::failed);
    QSignalSpy ends(&player, &MediaPlayer::endOfStream);
    player.setFileName(file.path());
    player.play();
    EXPECT_TRUE(ends.wait(10000));
    EXPECT_EQ(failures.count(), 0);
    EXPECT_EQ(ends.count(), 1);
}

TEST(MediaPlayer, ViewIsMadeOnceAndFollowsEnabled)
{
    QWidget window;
    QtMediaPlayer player(&window);
    player.setEnabled(false);
    QWidget* view = player.view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget(), &window);
    EXPECT_FALSE(view->isEnabled());
    player.setEnabled(true);
    EXPECT_TRUE(view->isEnabled());
    EXPECT_EQ(player.view(), view);
}

TEST(MediaPlayer, ViewShowsTheFileAndOffersItsControlsOnlyWithOne)
{
    QWidget window;
    QtMediaPlayer player(&window);
    auto* view = qobject_cast<MediaPlayerView*>(player.view());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->shownFileName(), "");
    EXPECT_FALSE(view->playPauseButton().isEnabled());
    EXPECT_FALSE(view->positionSlider().isEnabled());

    const QString name = QStringLiteral("/music/<i>Bold & $HOME.mp3");
    player.setFileName(name);
    EXPECT_EQ(view->shownFileName(), "<i>Bold & $HOME.mp3");
    EXPECT_EQ(view->findChild<QLabel*>("fileName")->textFormat(), Qt::PlainText);
    EXPECT_TRUE(view->playPauseButton().isEnabled());
    EXPECT_TRUE(view->positionSlider().isEnabled());
    // The focus enters the player at its play button and Tab goes on to the slider.
    EXPECT_EQ(view->focusProxy(), &view->playPauseButton());
}

// Columns of the slider's picture that show the text colour: the played part and the handle.
int brightColumns(QSlider& slider)
{
    const QImage picture = slider.grab().toImage();
    int bright = 0;
    for (int x = 0; x < picture.width(); ++x) {
        for (int y = 0; y < picture.height(); ++y) {
            if (QColor(picture.pixel(x, y)).lightness() > 0xB0) {
                ++bright;
                break;
            }
        }
    }
    return bright;
}

TEST(MediaPlayer, PositionSliderShowsHowFarThePlayGotAndDimsWhenLocked)
{
    QWidget window;
    QtMediaPlayer player(&window);
    auto& view = *qobject_cast<MediaPlayerView*>(player.view());
    view.resize(320, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    view.showFileName("/music/song.wav");
    view.showDuration(1000);
    QSlider& slider = view.positionSlider();
    ASSERT_GT(slider.width(), 100);

    view.showPosition(0);
    const int atTheStart = brightColumns(slider);
    view.showPosition(1000);
    const int atTheEnd = brightColumns(slider);
    EXPECT_GT(atTheStart, 0) << "no handle";
    EXPECT_LT(atTheStart, slider.width() / 5);
    EXPECT_GT(atTheEnd, slider.width() * 4 / 5);

    player.setEnabled(false);
    EXPECT_EQ(brightColumns(slider), 0) << "a locked player looks locked";
}

TEST(MediaPlayer, ViewControlsPlayPauseAndSeek)
{
    if (!soundServerAnswers())
        GTEST_SKIP() << "no sound server";
    QWidget window;
    QtMediaPlayer player(&window);
    auto* view = qobject_cast<MediaPlayerView*>(player.view());
    ASSERT_NE(view, nullptr);
    QSignalSpy failures(&player, &MediaPlayer::failed);
    QSignalSpy ends(&player, &MediaPlayer::endOfStream);
    player.setFileName(alarmSoundInSourceTree());

    QToolButton& playPause = view->playPauseButton();
    playPause.click();
    QTRY_COMPARE_WITH_TIMEOUT(playPause.toolTip(), QString("Pause"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(view->positionSlider().maximum() > 0, 5000);
    playPause.click();
    QTRY_COMPARE_WITH_TIMEOUT(playPause.toolTip(), QString("Play"), 5000);
    const int pausedAt = view->positionSlider().value();
    QTest::qWait(300);
    EXPECT_EQ(view->positionSlider().value(), pausedAt);

    // Dragged near the end and resumed, the sound goes on from there: every position the
    // view shows until the end is past the drag's mark. A deadline would prove nothing here,
    // since a busy machine can take as long as the rest of the sound would have.
    QSlider& position = view->positionSlider();
    const int mark = position.maximum() - 200;
    position.setValue(mark);
    int earliestShown = position.maximum();
    QObject reader;
    QObject::connect(player.findChild<QMediaPlayer*>(), &QMediaPlayer::positionChanged, &reader,
                     [&] { earliestShown = std::min(earliestShown, position.value()); });
    playPause.click();
    EXPECT_TRUE(ends.wait(10000));
    EXPECT_GE(earliestShown, mark - 100) << "resumed from " << earliestShown << ", not from the drag's mark";
    EXPECT_EQ(failures.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(playPause.toolTip(), QString("Play"), 5000);

    // After the end the button starts it again from the beginning.
    playPause.click();
    QTRY_COMPARE_WITH_TIMEOUT(playPause.toolTip(), QString("Pause"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(position.value() < position.maximum() - 200, 5000);
}

// What the sound server lists of this program's playing streams, one block of properties each.
QStringList ourSinkInputs()
{
    QProcess pactl;
    pactl.start("pactl", {"list", "sink-inputs"});
    pactl.waitForFinished(3000);
    const QString ours = QStringLiteral("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid());
    QStringList inputs = QString::fromUtf8(pactl.readAllStandardOutput()).split("Sink Input #", Qt::SkipEmptyParts);
    inputs.removeIf([&](const QString& input) { return !input.contains(ours); });
    return inputs;
}

struct NamedStream {
    SoundKind kind;
    const char* role;
};

class StreamOfAPlayer : public ::testing::TestWithParam<NamedStream> {};

INSTANTIATE_TEST_SUITE_P(Kinds, StreamOfAPlayer,
                         ::testing::Values(NamedStream{SoundKind::Media, "music"}, NamedStream{SoundKind::Alarm, "alarm"}),
                         [](const auto& info) { return std::string(info.param.role); });

// A mixer lists the stream under the program's name and treats it by its role.
TEST_P(StreamOfAPlayer, IsNamedForTheMixer)
{
    if (!soundServerAnswers())
        GTEST_SKIP() << "no sound server";
    QWidget window;
    QtMediaPlayer player(&window, GetParam().kind);
    player.setFileName(alarmSoundInSourceTree());
    player.play();
    const QString role = QStringLiteral("media.role = \"%1\"").arg(GetParam().role);
    QStringList inputs;
    QString stream;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        inputs = ourSinkInputs();
        for (const QString& input : inputs) {
            if (input.contains(role))
                stream = input;
        }
        return !stream.isEmpty();
    }, 15000)) << "no stream with " << role.toStdString() << " among:\n" << inputs.join("\n").toStdString();
    EXPECT_TRUE(stream.contains("application.name = \"Vellori\"")) << stream.toStdString();
    EXPECT_FALSE(stream.contains("QtPulseAudio")) << stream.toStdString();
}

} // namespace
} // namespace vellori
