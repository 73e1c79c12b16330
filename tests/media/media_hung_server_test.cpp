// SPDX-License-Identifier: GPL-3.0-or-later
// The real Qt media player against a sound server of the test's own that hangs (SIGSTOP):
// opening, playing, pausing and closing the player never hold up the event loop.

#include "media/QtMediaPlayer.h"

#include "media/MediaPlayerView.h"

#include <cmath>
#include <QDataStream>
#include <QFile>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

#include "EventLoopStall.h"
#include "SinkMonitor.h"
#include "WaveFile.h"

namespace vellori {
namespace {

using testing::MonitorRecording;
using testing::PrivateSoundServer;
using testing::StallMeter;

// Twenty seconds of 440 Hz, 16-bit mono WAV at 8 kHz: still playing whenever the test looks.
QByteArray longTone()
{
    constexpr quint32 rate = 8000;
    return testing::monoWave(rate, rate * 20, [](quint32 index) {
        return qint16(8000 * std::sin(2 * M_PI * 440 * index / rate));
    });
}

bool showsServerNotice(QWidget& view)
{
    const QWidget* page = view.findChild<QStackedWidget*>()->currentWidget();
    return page && page->objectName() == QLatin1String("serverNotice");
}

// What the server lists of players' music streams (the only streams this test makes).
bool musicPlays(const PrivateSoundServer& server)
{
    return testing::playbackStreams(server.address()).contains(QLatin1String("media.role = \"music\""));
}

// A stall as long as the server stays stopped is the fault; a loaded machine's slow tick is not.
constexpr qint64 stallBoundMs = 5000;

TEST(MediaPlayerWithAHungServer, OpenPlayPauseAndCloseNeverHoldUpTheEventLoop)
{
    PrivateSoundServer server;
    if (!server.isRunning())
        GTEST_SKIP() << "no pulseaudio to start a sound server of the test's own";
    QTemporaryDir folder;
    const QString tone = folder.filePath(QStringLiteral("tone.wav"));
    QFile file(tone);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(longTone());
    file.close();

    // Opened and played while the server hangs: held, and the player says why.
    server.freeze();
    StallMeter whileStopped;
    QWidget window;
    auto player = std::make_unique<QtMediaPlayer>(&window);
    QWidget& view = *player->view();
    player->setFileName(tone);
    player->play();
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsServerNotice(view); }, 20000)) << "no word of the silent server";
    EXPECT_LT(whileStopped.longest(), stallBoundMs);

    // Once it answers, what was held plays.
    {
        MonitorRecording recording(server.sink(), server.address());
        server.thaw();
        EXPECT_TRUE(QTest::qWaitFor([&] { return testing::audibleMilliseconds(recording.recorded()) > 200; }, 20000))
            << "the play held for the server did not reach it";
        EXPECT_FALSE(showsServerNotice(view));
    }

    // Hung again while it plays: the player's pause and the closing of the window wait for nothing.
    server.freeze();
    StallMeter whileStoppedAgain;
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsServerNotice(view); }, 20000));
    view.findChild<QToolButton*>(QStringLiteral("playPause"))->click();
    player.reset();
    QTest::qWait(500);
    EXPECT_LT(whileStoppedAgain.longest(), stallBoundMs);

    // The closed player is let go once the server answers: its stream leaves the server.
    server.thaw();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !musicPlays(server); }, 20000)) << "the closed player's stream stayed";
}

} // namespace
} // namespace vellori
