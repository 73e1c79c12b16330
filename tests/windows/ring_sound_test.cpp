// SPDX-License-Identifier: GPL-3.0-or-later
// The ring's sound through the windows: it repeats until the ring's box is dismissed and
// stops the moment it is, with or without a notification service.

#include <algorithm>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "FakeServices.h"
#include "PrivateSessionBus.h"
#include "SinkMonitor.h"
#include "WarningLog.h"
#include "app/FreedesktopNotifications.h"
#include "audio/AlarmBell.h"
#include "windows/Forms.h"
#include "windows/Main_alrm.h"
#include "windows/Watch.h"

namespace vellori::testing {
namespace {

// The real bell at a real sink: a sound server of the test's own, so that the silence
// after the bell is not broken by another test's sound.
class RingAtTheSink : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.isRunning())
            GTEST_SKIP() << "no pulseaudio to start a sound server of the test's own";
    }
    PrivateSoundServer server;
};

TEST_F(RingAtTheSink, RingRepeatsUntilItsBoxIsDismissedAndStopsThen)
{
    FakeServices fakes;
    QtMessageBoxes boxes;
    Runtime runtime(Services{fakes.clock, boxes, fakes.agents, fakes.players, fakes.exits, fakes.registry, fakes.programs,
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
    WarningLog warnings;
    bool answered = false;
    bool ringingWhileOpen = false;
    fakes.boxes.whileOpen = [&] {
        // Until the bus has answered that nobody shows notifications, which the program reports.
        answered = QTest::qWaitFor([&] { return !warnings.lines.filter("Desktop notifications are not shown").isEmpty(); }, 10000);
        ringingWhileOpen = forms.mainAlrm().alarmBell().isRinging();
    };
    runtime.guard([&] { Watch(forms).Timer2_Timer(); });
    EXPECT_TRUE(answered) << "the bus never answered the notification";
    EXPECT_TRUE(ringingWhileOpen);
    EXPECT_EQ(fakes.boxes.boxes, (std::vector<ShownBox>{{"Alarm Ringing !!!", "VLR Alarm Triggered...."}}));
    EXPECT_FALSE(runtime.hasEnded());
    forms.mainAlrm().unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace vellori::testing
