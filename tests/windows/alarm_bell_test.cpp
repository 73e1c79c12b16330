// SPDX-License-Identifier: GPL-3.0-or-later
// The ring's bell: it repeats until silenced or for five minutes, stops the moment the
// ring's box is dismissed, and rings a tone of its own when the alarm sound cannot play.

#include <algorithm>
#include <QApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "FakeServices.h"
#include "PrivateSessionBus.h"
#include "SinkMonitor.h"
#include "WarningLog.h"
#include "app/FreedesktopNotifications.h"
#include "app/QtMediaPlayer.h"
#include "windows/AlarmBell.h"
#include "windows/Forms.h"
#include "windows/Main_alrm.h"
#include "windows/Watch.h"

namespace vellori::testing {
namespace {

class BellOnARecordingPlayer : public ::testing::Test {
protected:
    RecordingMediaPlayers players;
    QWidget window;
    std::unique_ptr<MediaPlayer> player = players.create(&window, SoundKind::Alarm);
};

TEST_F(BellOnARecordingPlayer, RepeatsAtEachEndUntilSilenced)
{
    AlarmBell bell(*player);
    bell.ring("/sounds/alarm.wav");
    EXPECT_EQ(players.log, (QStringList{"FileName /sounds/alarm.wav", "Play"}));
    for (int pass = 0; pass < 2; ++pass) {
        emit player->endOfStream();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(players.log.count("Play"), 3);
    bell.silence();
    EXPECT_FALSE(bell.isRinging());
    EXPECT_EQ(players.log.last(), "FileName ");
    emit player->endOfStream();
    QCoreApplication::processEvents();
    EXPECT_EQ(players.log.count("Play"), 3);
}

TEST_F(BellOnARecordingPlayer, FallsSilentAfterTheLongestRing)
{
    AlarmBell bell(*player, std::chrono::milliseconds(300));
    bell.ring("/sounds/alarm.wav");
    EXPECT_TRUE(bell.isRinging());
    QTRY_VERIFY_WITH_TIMEOUT(!bell.isRinging(), 2000);
    EXPECT_EQ(players.log.last(), "FileName ");
}

TEST_F(BellOnARecordingPlayer, UnplayableSoundRingsTheToneAndIsReportedOnce)
{
    WarningLog warnings;
    players.unplayable.append("/sounds/alarm.wav");
    AlarmBell bell(*player);
    bell.ring("/sounds/alarm.wav");
    QCoreApplication::processEvents();
    EXPECT_TRUE(bell.isRingingTone());
    // The player is left alone from then on: late news of the bad file starts nothing.
    emit player->failed("cannot play /sounds/alarm.wav");
    emit player->endOfStream();
    QCoreApplication::processEvents();
    EXPECT_EQ(players.log.count("Play"), 1);
    ASSERT_EQ(warnings.lines.size(), 1);
    EXPECT_TRUE(warnings.lines[0].contains("/sounds/alarm.wav"));
    EXPECT_TRUE(warnings.lines[0].contains("tone"));
    bell.silence();
    EXPECT_FALSE(bell.isRinging());
}

TEST_F(BellOnARecordingPlayer, PassThatReachedNothingHeldNoSoundAndRingsTheTone)
{
    WarningLog warnings;
    static_cast<RecordingMediaPlayer&>(*player).reached = 0;
    AlarmBell bell(*player);
    bell.ring("/sounds/alarm.wav");
    emit player->endOfStream();
    QCoreApplication::processEvents();
    EXPECT_TRUE(bell.isRingingTone());
    EXPECT_EQ(players.log.count("Play"), 1);
    ASSERT_EQ(warnings.lines.size(), 1);
    EXPECT_TRUE(warnings.lines[0].contains("holds no sound"));
}

// Real player, real sink: a sound server of the test's own, so that the silence after
// the bell is not broken by another test's sound.
class BellAtTheSink : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.isRunning())
            GTEST_SKIP() << "no pulseaudio to start a sound server of the test's own";
        ASSERT_TRUE(folder.isValid());
    }
    PrivateSoundServer server;
    QTemporaryDir folder;
};

// A WAV header that announces a second of sound, and no sound after it.
QByteArray headerOnlyWav()
{
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + 44100);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(22050) << quint32(44100) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(44100);
    return wav;
}

struct BadSound {
    const char* name;
    QByteArray bytes;  // null: no file at all
};

class BadAlarmSound : public BellAtTheSink, public ::testing::WithParamInterface<BadSound> {};

TEST_P(BadAlarmSound, StillRingsAudiblyAndSaysSoOnce)
{
    const QString path = folder.filePath("alarm.wav");
    if (!GetParam().bytes.isNull()) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().bytes);
    }
    WarningLog warnings;
    QWidget window;
    QtMediaPlayer player(&window);
    AlarmBell bell(player);
    MonitorRecording recording(server.sink(), server.address());
    // Moments on the recording's clock: the recorder may hand over its sound late on a
    // busy machine, but it drops none.
    QElapsedTimer sinceRecording;
    sinceRecording.start();
    bell.ring(path);
    // A busy machine can take a while to give up on the file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bell.isRingingTone(); }, 15000));
    const qint64 toneFrom = sinceRecording.elapsed();
    QTest::qWait(3000);
    const qint64 silencedAt = sinceRecording.elapsed();
    bell.silence();
    QTest::qWait(1500);
    const QByteArray heard = recording.stop();
    // The tone beats half of each second: in 3 s at least two beats heard, then nothing.
    EXPECT_GE(audibleMilliseconds(heard, toneFrom, silencedAt), 800);
    EXPECT_EQ(audibleMilliseconds(heard, silencedAt + 500), 0) << "the tone went on after the bell was silenced";
    EXPECT_EQ(warnings.lines.filter(path).size(), 1) << warnings.lines.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadAlarmSound,
    ::testing::Values(BadSound{"missing", QByteArray()}, BadSound{"empty", QByteArray("")},
                      BadSound{"corrupt", QByteArray(8192, '\x5a')},
                      BadSound{"header_only", headerOnlyWav()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BellAtTheSink, RingRepeatsUntilItsBoxIsDismissedAndStopsThen)
{
    FakeServices fakes;
    QtMessageBoxes boxes;
    QtMediaPlayerFactory players;
    Runtime runtime(Services{fakes.clock, boxes, fakes.agents, players, fakes.exits, fakes.registry, fakes.programs,
                             fakes.fileDialog, fakes.notifications});
    Forms forms(runtime, fakes.characterFiles);
    forms.mainAlrm().show();

    MonitorRecording recording(server.sink(), server.address());
    QElapsedTimer sinceRecording;
    sinceRecording.start();
    // The alarm sound lasts 3 s: the box is dismissed in its second pass, however late the
    // first began on a busy machine.
    qint64 dismissedAt = -1;
    QTimer user;
    QElapsedTimer open;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (!open.isValid())
            open.start();
        if (open.elapsed() >= 7000 && dismissedAt < 0) {
            dismissedAt = sinceRecording.elapsed();
            box->button(QMessageBox::Ok)->click();
        }
    });
    user.start(20);
    Watch(forms).Timer2_Timer();
    QTest::qWait(1500);
    const QByteArray heard = recording.stop();

    ASSERT_GT(dismissedAt, 7000);
    const std::vector<bool> loud = loudWindows(heard);
    const auto firstSound = std::find(loud.begin(), loud.end(), true);
    ASSERT_NE(firstSound, loud.end()) << "the alarm sound was not heard";
    const qint64 onset = (firstSound - loud.begin()) * 10;
    ASSERT_LT(onset + 3600, dismissedAt) << "the sound began too late to tell its second pass";
    EXPECT_GE(audibleMilliseconds(heard, onset + 3200, dismissedAt - 200), 400) << "no second pass";
    EXPECT_EQ(audibleMilliseconds(heard, dismissedAt + 500), 0) << "rang on after the box was dismissed";
    EXPECT_FALSE(forms.mainAlrm().alarmBell().isRinging());
    forms.mainAlrm().unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A desktop with a session bus but no notification service: the ring goes on as ever.
using RingWithoutNotificationService = OnAPrivateSessionBus;

TEST_F(RingWithoutNotificationService, StillRingsAndShowsItsBox)
{
    FakeServices fakes;
    FreedesktopNotifications notifications(bus.connect(QStringLiteral("program")));
    Runtime runtime(Services{fakes.clock, fakes.boxes, fakes.agents, fakes.players, fakes.exits, fakes.registry,
                             fakes.programs, fakes.fileDialog, notifications});
    Forms forms(runtime, fakes.characterFiles);
    forms.mainAlrm().show();
    bool ringingWhileOpen = false;
    fakes.boxes.whileOpen = [&] {
        // Long enough for the bus to answer that nobody shows notifications.
        QTest::qWait(500);
        ringingWhileOpen = forms.mainAlrm().alarmBell().isRinging();
    };
    runtime.guard([&] { Watch(forms).Timer2_Timer(); });
    EXPECT_TRUE(ringingWhileOpen);
    EXPECT_EQ(fakes.players.log.count("Play"), 1);
    EXPECT_EQ(fakes.boxes.boxes, (std::vector<ShownBox>{{"Alarm Ringing !!!", "VLR Alarm Triggered...."}}));
    EXPECT_FALSE(runtime.hasEnded());
    forms.mainAlrm().unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace vellori::testing
