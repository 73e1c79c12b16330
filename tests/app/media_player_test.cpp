// The Qt media player: failures are reported, never thrown; real media plays to its end.

#include "app/QtMediaPlayer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace vellori {
namespace {

// Drives QtMediaPlayer with files and counts its failed and endOfStream signals through
// QSignalSpy. The playback tests attach their spies before play, because a failure may be reported
// while play is still running. The last test leaves playback aside and looks at the view widget.
QString alarmSoundInSourceTree()
{
    return QDir(QString::fromUtf8(VELLORI_SOURCE_ASSETS)).filePath("alarm.wav");
}

// A pactl that cannot be started, or takes longer than 3 s, makes waitForFinished return false and
// so counts as no server.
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
    // No event loop has run since play, so the failure must be emitted inside that call. The
    // assertion also guards the at(0) below.
    ASSERT_EQ(failures.count(), 1);
    EXPECT_TRUE(failures.at(0).at(0).toString().contains("/nonexistent/vellori/alarm.wav"));

    player.setFileName(QString());
    EXPECT_NO_THROW(player.play());
    // The spy keeps counting across both attempts, so 2 means one more failure.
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
    // The file exists and opens, so only its content can give it away.
    file.write(QByteArray(4096, 'x'));
    file.close();

    QWidget window;
    QtMediaPlayer player(&window);
    QSignalSpy failures(&player, &MediaPlayer::failed);
    player.setFileName(path);
    EXPECT_NO_THROW(player.play());
    // The wait succeeds only on a signal that arrives during it, so this failure has to come after
    // play has returned.
    EXPECT_TRUE(failures.wait(10000));
}

TEST(MediaPlayer, AlarmSoundPlaysToItsEnd)
{
    // Without a sound server Qt's player never reaches the end of the media.
    if (!soundServerAnswers())
        GTEST_SKIP() << "no sound server";
    QWidget window;
    QtMediaPlayer player(&window);
    QSignalSpy failures(&player, &MediaPlayer::failed);
    QSignalSpy ends(&player, &MediaPlayer::endOfStream);
    player.setFileName(alarmSoundInSourceTree());
    player.play();
    EXPECT_TRUE(ends.wait(10000));
    EXPECT_EQ(failures.count(), 0);
    EXPECT_EQ(ends.count(), 1);
}

TEST(MediaPlayer, ViewIsMadeOnceAndFollowsEnabled)
{
    QWidget window;
    QtMediaPlayer player(&window);
    // Set before the view is first asked for, so the state must carry over to it.
    player.setEnabled(false);
    QWidget* view = player.view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget(), &window);
    EXPECT_FALSE(view->isEnabled());
    player.setEnabled(true);
    EXPECT_TRUE(view->isEnabled());
    EXPECT_EQ(player.view(), view);
}

} // namespace
} // namespace vellori
