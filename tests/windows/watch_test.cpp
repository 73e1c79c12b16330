// SPDX-License-Identifier: GPL-3.0-or-later
// The watch, the ring and the peek of Main_alrm, driven by a fake clock.

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QWindow>

#include <QTextLayout>

#include "WindowFixture.h"
#include "app/BidiIsolation.h"
#include "app/Label.h"
#include "audio/AlarmBell.h"
#include "base/PlatformError.h"
#include "windows/Alarm.h"
#include "windows/Main_alrm.h"
#include "windows/Remind.h"
#include "windows/Watch.h"

namespace vellori::testing {
namespace {

// Calls Main_alrm's tick and ring handlers under a fake clock, so that a skipped second, a suspend
// or a change to daylight time takes one assignment. A tick that has passed the alarm's time
// announces and disarms it and starts Timer2, whose handler rings the bell and opens the box. A
// reminder is announced with its box from the event loop. Most tests tick just before the set time
// and then at it, since a first tick has no earlier one to measure from. The moments are in New
// York time, whatever the machine's zone.
const QTimeZone newYork("America/New_York");

QDateTime at(int day, int hour, int minute, int second)
{
    return QDateTime(QDate(2026, 5, day), QTime(hour, minute, second), newYork);
}

// New York, 2026: spring forward on March 8 at 2:00 AM, fall back on November 1 at 2:00 AM.
QDateTime fromUtc(int month, int day, int hour, int minute, int second)
{
    // Built from UTC because local times near a change can be missing or occur twice. On March 8,
    // 6:59:59 UTC is 1:59:59 AM and 7:00:00 UTC is 3:00:00 AM.
    return QDateTime(QDate(2026, month, day), QTime(hour, minute, second), Qt::UTC).toTimeZone(newYork);
}

// The references point into the fixture's forms. Taking them does not load the alarm window, which
// the first peek test relies on.
class WatchTest : public WindowFixture {
protected:
    Main_alrm& main = forms.mainAlrm();
    Alarm& alarm = forms.alarm();
    Remind& remind = forms.remind();

    WatchTest() { main.show(); }

    // One tick of the clock, and what it left for the event loop (a box to open).
    void tickAt(const QDateTime& now)
    {
        // The handler reads the clock, so the time must be moved before the call.
        clock.set(now);
        main.Timer1_Timer();
        QCoreApplication::sendPostedEvents();
    }
    // Armed as the user does it; what Merlin said on the way is no part of the test.
    void armAlarm(const QStringList& selectors, bool accept = true)
    {
        (accept ? vellori::testing::armAlarm : chooseAlarm)(forms, selectors);
        // The counts of announcements start from an empty log here. Whatever an earlier tick said
        // is lost, so it must be checked before arming again.
        agents.clear();
    }
    void armReminder(const QStringList& selectors, const QString& eventText)
    {
        // The qualified name is needed, because this member hides the free function of the same
        // name and would otherwise call itself.
        vellori::testing::armReminder(forms, selectors, eventText);
        agents.clear();
    }
    // Counts the log lines that equal the given text since the log was last cleared. Only whole
    // lines match, so "Play GetAttentionReturn" does not count as "Play GetAttention".
    int announcements(const QString& animation = "Play Announce")
    {
        return static_cast<int>(agents.linesOf("Main_alrm").count(animation));
    }
    QStringList reminderSelectors()
    {
        return {remind.Combo4().currentText(), remind.Combo5().currentText(), remind.Combo6().currentText(),
                remind.Combo7().currentText()};
    }
};

TEST_F(WatchTest, AlarmAnnouncesAtItsSecondThenIsDisarmed)
{
    armAlarm({"10", "30", "00", "AM"});
    main.hide();  // a hidden main window still watches
    // Gives the next tick a starting point, from which it can tell that 10:30:00 has been passed.
    tickAt(at(4, 10, 29, 59));
    EXPECT_EQ(announcements(), 0);
    tickAt(at(4, 10, 30, 0));
    EXPECT_EQ(agents.linesOf("Main_alrm"),
              (QStringList{"Play Announce",
                           "Speak You had set the alarm for: 10:30:00 AM. And the time now is : 10:30:00 AM"}));
    EXPECT_TRUE(main.Timer2().isActive());
    // The ring comes 1.5 seconds after the announcement, not with it.
    EXPECT_EQ(main.Timer2().interval(), 1500);
    EXPECT_EQ(main.Command1().text(), "Set Alarm");
    EXPECT_EQ(main.Label8().caption(), "Alarm Not Set");
    // Disarmed, and the alarm window says so.
    EXPECT_EQ(alarm.Alrm_tm().text(), "");
    EXPECT_EQ(alarm.Combo1().currentText(), "Hour");
    EXPECT_EQ(alarm.Combo2().currentText(), "Minute(s)");
    EXPECT_EQ(alarm.Combo3().currentText(), "Second");
    EXPECT_TRUE(alarm.Command1().isEnabled());
    EXPECT_FALSE(alarm.Command2().isEnabled());
    // Not again that day, nor the next.
    tickAt(at(4, 10, 30, 1));
    // The ticks of the next day pass 10:30:00 once more and would announce again if the alarm were
    // still armed.
    tickAt(at(5, 10, 29, 59));
    tickAt(at(5, 10, 30, 0));
    EXPECT_EQ(announcements(), 1);
    // The alarm's box belongs to Timer2's handler, which has not run here.
    EXPECT_TRUE(boxes.boxes.empty());
}

// A series of ticks for one alarm. The ticks are given as moments, so a case can skip seconds,
// cross midnight or run over a change of the clocks.
struct ClockRun {
    const char* name;
    QStringList selectors;
    std::vector<QDateTime> ticks;
    int firingTick;  // index into ticks, or -1 for never
    // The clock at the firing tick, which differs from the set time when that second was skipped.
    QString spokenNow;
};

// Makes a failing case print its name and not the bytes of the struct.
void PrintTo(const ClockRun& run, std::ostream* out) { *out << run.name; }

class AlarmOverClockRuns : public WatchTest, public ::testing::WithParamInterface<ClockRun> {};

TEST_P(AlarmOverClockRuns, FiresOnceAtTheFirstTickThatPassedIt)
{
    const ClockRun& run = GetParam();
    armAlarm(run.selectors);
    int firedAt = -1;
    for (size_t index = 0; index < run.ticks.size(); ++index) {
        tickAt(run.ticks[index]);
        // Keeps only the first tick at which the count reached 1. A second firing would raise the
        // count to 2, which the limit below catches.
        if (announcements() == 1 && firedAt < 0)
            firedAt = static_cast<int>(index);
    }
    EXPECT_EQ(firedAt, run.firingTick);
    EXPECT_LE(announcements(), 1);
    if (firedAt >= 0)
        EXPECT_TRUE(agents.linesOf("Main_alrm").last().endsWith("And the time now is : " + run.spokenNow));
}

// In skipped_second the clock steps from 10:29:59 to 10:30:01, so the alarm fires at index 1 and
// speaks 10:30:01. In spring_forward_over_it 2:30 does not exist that night: the step from 1:59:59
// to 3:00:00 passes it, at index 2. In first_tick_sweeps_nothing the first tick already lies after
// the set time, so nothing fires.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlarmOverClockRuns,
    ::testing::Values(
        ClockRun{"exact_second", {"10", "30", "00", "AM"}, {at(4, 10, 29, 59), at(4, 10, 30, 0), at(4, 10, 30, 1)}, 1, "10:30:00 AM"},
        ClockRun{"skipped_second", {"10", "30", "00", "AM"}, {at(4, 10, 29, 59), at(4, 10, 30, 1), at(4, 10, 30, 2)}, 1, "10:30:01 AM"},
        ClockRun{"first_tick_sweeps_nothing", {"10", "30", "00", "AM"}, {at(4, 10, 30, 1), at(4, 10, 30, 2)}, -1, ""},
        ClockRun{"midnight_wrap", {"12", "00", "00", "AM"}, {at(4, 23, 59, 58), at(4, 23, 59, 59), at(5, 0, 0, 0)}, 2, "12:00:00 AM"},
        ClockRun{"noon", {"12", "00", "00", "PM"}, {at(4, 11, 59, 59), at(4, 12, 0, 0)}, 1, "12:00:00 PM"},
        ClockRun{"spring_forward_over_it", {"2", "30", "00", "AM"},
                 {fromUtc(3, 8, 6, 59, 58), fromUtc(3, 8, 6, 59, 59), fromUtc(3, 8, 7, 0, 0), fromUtc(3, 8, 7, 0, 1)}, 2, "3:00:00 AM"},
        ClockRun{"suspend_two_hours", {"11", "00", "00", "AM"}, {at(4, 10, 0, 0), at(4, 12, 0, 5), at(4, 12, 0, 6)}, 1, "12:00:05 PM"},
        ClockRun{"not_yet_after_suspend", {"1", "00", "00", "PM"}, {at(4, 10, 0, 0), at(4, 12, 0, 5)}, -1, ""}));

// The alarm fires at the first 1:30, which is 5:30 UTC, and is disarmed by that. The second 1:30,
// at 6:30 UTC, finds nothing armed.
TEST_F(WatchTest, FallBackNightRingsOnce)
{
    armAlarm({"1", "30", "00", "AM"});
    // Second by second from 12:59:00 AM daylight time to 2:01 AM standard time: 1:30 shows twice.
    for (QDateTime now = fromUtc(11, 1, 4, 59, 0); now <= fromUtc(11, 1, 7, 1, 0); now = now.addSecs(1))
        tickAt(now);
    EXPECT_EQ(announcements(), 1);
}

// Choosing the time alone arms the alarm. The window is still open, and no accept is needed for it
// to fire.
TEST_F(WatchTest, AlarmChosenButNotAcceptedStillFires)
{
    armAlarm({"10", "30", "00", "AM"}, false);
    EXPECT_TRUE(alarm.isVisible());
    tickAt(at(4, 10, 29, 59));
    tickAt(at(4, 10, 30, 0));
    EXPECT_EQ(announcements(), 1);
}

// A tick announces one item at most. The alarm takes 10:30:00, and the reminder stays armed and
// follows at 10:30:01.
TEST_F(WatchTest, AlarmAndReminderAtOneSecondAnnounceTheAlarmThenTheReminder)
{
    armAlarm({"10", "30", "00", "AM"});
    armReminder({"10", "30", "00", "AM"}, "Dentist");
    tickAt(at(4, 10, 29, 59));
    tickAt(at(4, 10, 30, 0));
    EXPECT_EQ(agents.linesOf("Main_alrm").first(), "Play Announce");
    EXPECT_EQ(announcements("Play GetAttention"), 0);
    EXPECT_TRUE(boxes.boxes.empty());
    // Clears the alarm's lines, so that the list below holds only what the second tick said.
    agents.clear();
    tickAt(at(4, 10, 30, 1));
    EXPECT_EQ(agents.linesOf("Main_alrm"),
              (QStringList{"Play GetAttention", "Play GetAttentionReturn",
                           "Speak You had set the VLR Reminder for: 10:30:00 AM. This call is to remind you of: Dentist!"}));
    EXPECT_EQ(boxes.boxes, (std::vector<ShownBox>{{"Dentist!", "VLR Reminder Service"}}));
    EXPECT_EQ(notifications.shown, QStringList{"VLR Reminder Service | Dentist!"});
}

TEST_F(WatchTest, LateAnnouncementsNameTheTimeThatWasSet)
{
    // A skipped second, then a suspend of two minutes and more.
    armReminder({"12", "00", "00", "PM"}, "Lunch");
    // The tick at 12:00:00 is left out. The reminder speaks at 12:00:01 but still names 12:00:00.
    tickAt(at(4, 11, 59, 59));
    tickAt(at(4, 12, 0, 1));
    EXPECT_EQ(agents.linesOf("Main_alrm").last(),
              "Speak You had set the VLR Reminder for: 12:00:00 PM. This call is to remind you of: Lunch!");
    armReminder({"11", "00", "00", "AM"}, "Call");
    armAlarm({"11", "00", "00", "AM"});
    // From noon on May 4 to 10:59:00 on May 5 no 11:00 is passed, so this long step fires nothing.
    tickAt(at(5, 10, 59, 0));
    // Passes 11:00:00 for both items. The alarm takes this tick, naming the set time and 11:02:23,
    // and the reminder has to wait for the next.
    tickAt(at(5, 11, 2, 23));
    EXPECT_EQ(agents.linesOf("Main_alrm").last(),
              "Speak You had set the alarm for: 11:00:00 AM. And the time now is : 11:02:23 AM");
    tickAt(at(5, 11, 2, 24));
    EXPECT_EQ(agents.linesOf("Main_alrm").last(),
              "Speak You had set the VLR Reminder for: 11:00:00 AM. This call is to remind you of: Call!");
}

TEST_F(WatchTest, ReminderWithEmptyEventFiresAndResetsTheReminderWindow)
{
    armReminder({"9", "30", "00", "PM"}, "");
    tickAt(at(4, 21, 29, 59));
    tickAt(at(4, 21, 30, 0));
    EXPECT_EQ(agents.linesOf("Main_alrm").last(),
              "Speak You had set the VLR Reminder for: 9:30:00 PM. This call is to remind you of: !");
    EXPECT_EQ(boxes.boxes, (std::vector<ShownBox>{{"!", "VLR Reminder Service"}}));
    // Firing puts the selectors back to their placeholders, and the ticks of the next day then
    // find no reminder to fire.
    EXPECT_EQ(reminderSelectors(), (QStringList{"Hr", "Min", "Sec", "AM"}));
    EXPECT_EQ(remind.Event1().text(), "");
    EXPECT_EQ(remind.time1().text(), "");
    tickAt(at(5, 21, 29, 59));
    tickAt(at(5, 21, 30, 0));
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(WatchTest, EventTextEditedAfterAcceptIsTheOneAnnounced)
{
    armReminder({"9", "30", "00", "PM"}, "Dentist");
    remind.show();
    remind.Event1().setText("Doctor");
    // Command2 leaves the reminder armed, and the text edited without a new accept is the one
    // used, because it is read at the moment of firing.
    remind.Command2_Click();
    tickAt(at(4, 21, 29, 59));
    tickAt(at(4, 21, 30, 0));
    EXPECT_EQ(boxes.boxes.at(0).text, "Doctor!");
}

TEST_F(WatchTest, TicksWhileTheReminderBoxIsOpenDoNotFireItAgain)
{
    armReminder({"9", "30", "00", "PM"}, "Dentist");
    // A value that the window never holds here, so the check for an empty text fails if the
    // callback did not run.
    QString armedWhileOpen = "not read";
    boxes.whileOpen = [&] {
        armedWhileOpen = remind.time1().text();
        // Ticks from inside the open box, as a running timer would. They find nothing to fire
        // because the reminder's time is cleared before the box opens.
        tickAt(at(4, 21, 30, 1));
        tickAt(at(4, 21, 30, 2));
    };
    tickAt(at(4, 21, 29, 59));
    tickAt(at(4, 21, 30, 0));
    EXPECT_EQ(armedWhileOpen, "");
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(notifications.shown.size(), 1);
    EXPECT_EQ(announcements("Play GetAttention"), 1);
}

// Where each character of `text` is drawn, left to right, on one unwrapped line.
std::vector<qreal> drawnPositions(const QString& text)
{
    QTextLayout layout(text);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Far wider than the text, so that everything stays on one line and the positions can be
    // compared.
    line.setLineWidth(100000);
    layout.endLayout();
    std::vector<qreal> positions;
    for (int index = 0; index < text.size(); ++index)
        positions.push_back(line.cursorToX(index));
    return positions;
}

TEST_F(WatchTest, DirectionMarksInTheEventTextCannotReorderTheProgramsWords)
{
    // The event texts try three ways out of their place: turning the direction around, closing an
    // isolate they did not open, and opening one they leave unclosed.
    const QChar rightToLeftOverride(0x202E);
    const QChar popIsolate(0x2069);
    int day = 4;
    for (const QString& eventText : {QString("Run ") + rightToLeftOverride + "evil.exe",
                                     QString(popIsolate) + rightToLeftOverride + "exe.evil",
                                     QString(QChar(0x2067)) + "open isolate" + rightToLeftOverride}) {
        armReminder({"9", "30", "00", "PM"}, eventText);
        tickAt(at(day, 21, 29, 59));
        tickAt(at(day, 21, 30, 0));
        // Each text gets its own day, so the clock only moves forward and 9:30 PM comes round
        // afresh.
        ++day;
        // The direction marks must stay contained both in the spoken line, without its log prefix,
        // and in the text of the box.
        for (const QString& shown : {agents.linesOf("Main_alrm").last().mid(QStringLiteral("Speak ").size()),
                                     boxes.boxes.back().text}) {
            SCOPED_TRACE(shown.toStdString());
            const std::vector<qreal> x = drawnPositions(shown);
            // The closing "!" is the program's: it stays at the right end of the line.
            for (int index = 0; index + 1 < shown.size(); ++index)
                if (shown[index].category() != QChar::Other_Format)  // direction marks take no room
                    EXPECT_LT(x[index], x.back()) << "character " << index;
        }
    }
}

TEST_F(WatchTest, UnusualEventTextsAreAnnouncedAndShownWhole)
{
    // A line edit cuts off at 32767 characters by default, so 40000 shows whether that limit was
    // raised.
    const QString longText(40000, u'w');  // beyond a line edit's default limit
    const QString controls = QString::fromUtf8("line\tbreak\x01\x1b[31m bell\x07");
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\x82 party \xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9 \xE2\x80\xAE");
    int day = 4;
    for (const QString& eventText : {longText, controls, emoji}) {
        armReminder({"9", "30", "00", "PM"}, eventText);
        tickAt(at(day, 21, 29, 59));
        tickAt(at(day, 21, 30, 0));
        ++day;
        // Built with isolatedTyped(), so any character lost, cut or replaced on the way makes the
        // comparison fail.
        EXPECT_EQ(agents.linesOf("Main_alrm").last(),
                  "Speak You had set the VLR Reminder for: 9:30:00 PM. This call is to remind you of: " +
                      isolatedTyped(eventText) + "!");
        ASSERT_FALSE(boxes.boxes.empty());
        EXPECT_EQ(boxes.boxes.back().text, isolatedTyped(eventText) + "!");
    }
    EXPECT_EQ(boxes.boxes.size(), 3u);
}

TEST_F(WatchTest, RingStopsItsTimerBeforeTheBoxAndPlaysTheAlarmSound)
{
    armAlarm({"10", "30", "00", "AM"});
    tickAt(at(4, 10, 29, 59));
    tickAt(at(4, 10, 30, 0));
    ASSERT_TRUE(main.Timer2().isActive());
    // Both flags start at the value that fails, so the test cannot pass if the box never opened.
    bool ringTimerOnWhileOpen = true;
    bool bellRingingWhileOpen = false;
    boxes.whileOpen = [&] {
        ringTimerOnWhileOpen = main.Timer2().isActive();
        bellRingingWhileOpen = main.alarmBell().isRinging();
    };
    // This Watch is a new object, yet it acts on the same timer and bell, because it reaches both
    // through the forms.
    Watch(forms).Timer2_Timer();
    // A timer still running behind the open box could run the handler again and open a second box.
    EXPECT_FALSE(ringTimerOnWhileOpen);
    EXPECT_TRUE(bellRingingWhileOpen);
    EXPECT_FALSE(main.Timer2().isActive());
    // The bell rings as long as the box is open and ends with it.
    EXPECT_FALSE(main.alarmBell().isRinging());
    // The bell plays on the program's own stream: the media stack is never touched.
    EXPECT_TRUE(players.log.isEmpty()) << players.log.join(", ").toStdString();
    EXPECT_TRUE(QFileInfo(alarmSoundPath()).isFile());
    EXPECT_TRUE(alarmSoundPath().endsWith("/alarm.wav"));
    EXPECT_EQ(boxes.boxes, (std::vector<ShownBox>{{"Alarm Ringing !!!", "VLR Alarm Triggered...."}}));
    EXPECT_EQ(notifications.shown, QStringList{"VLR Alarm Triggered.... | Alarm Ringing !!!"});
}

struct NotificationAnswer {
    const char* name;
    RingAnswer answer;
    QString alarmAfter;  // the alarm text once the box is gone
    QString said;        // Merlin's last words then
};

class RingAnsweredFromTheNotification : public WatchTest,
                                        public ::testing::WithParamInterface<NotificationAnswer> {};

TEST_P(RingAnsweredFromTheNotification, StopsTheBellAndClosesTheBox)
{
    armAlarm({"10", "30", "00", "AM"});
    tickAt(at(4, 10, 29, 59));
    tickAt(at(4, 10, 30, 0));
    // Two seconds after the alarm fired, so that a snooze counted from the answer gives 10:35:02
    // and one counted from the set time would give 10:35:00.
    clock.set(at(4, 10, 30, 2));
    bool bellStopped = false;
    boxes.whileOpen = [&] {
        // Calling an empty std::function throws. A failed ASSERT leaves only this lambda, and
        // bellStopped then stays false.
        ASSERT_TRUE(notifications.ringAnswered);
        notifications.ringAnswered(GetParam().answer);
        // Read while the box is still open: the answer itself must silence the bell, not the
        // closing of the box.
        bellStopped = !main.alarmBell().isRinging();
    };
    main.watch().Timer2_Timer();
    EXPECT_TRUE(bellStopped);
    // Nobody presses OK when the answer comes from the notification, so the program has to close
    // the box itself, by its title.
    EXPECT_EQ(boxes.dismissed, QStringList{"VLR Alarm Triggered...."});
    EXPECT_EQ(notifications.ringsEnded, 1);
    EXPECT_EQ(alarm.Alrm_tm().text(), GetParam().alarmAfter);
    EXPECT_EQ(agents.linesOf("Main_alrm").last(), GetParam().said);
}

// Stop and dismissed leave the alarm disarmed and add no words, so the announcement stays the last
// line. Snooze arms it again for five minutes after the answer and says so.
INSTANTIATE_TEST_SUITE_P(
    Answers, RingAnsweredFromTheNotification,
    ::testing::Values(
        NotificationAnswer{"stop", RingAnswer::Stop, "",
                           "Speak You had set the alarm for: 10:30:00 AM. And the time now is : 10:30:00 AM"},
        NotificationAnswer{"dismissed", RingAnswer::Dismissed, "",
                           "Speak You had set the alarm for: 10:30:00 AM. And the time now is : 10:30:00 AM"},
        NotificationAnswer{"snooze", RingAnswer::Snooze, "10:35:02 AM", "Speak I will ring again at 10:35:02 AM."}),
    [](const auto& info) { return std::string(info.param.name); });

// Answered at 11:58:00 PM, so the five minutes lead across midnight to 12:03:00 AM of the next
// day, when the ordinary tick fires it again.
TEST_F(WatchTest, ASnoozedAlarmRingsAgainFiveMinutesLater)
{
    armAlarm({"11", "58", "00", "PM"});
    tickAt(at(4, 23, 57, 59));
    tickAt(at(4, 23, 58, 0));
    boxes.whileOpen = [&] { notifications.ringAnswered(RingAnswer::Snooze); };
    main.watch().Timer2_Timer();
    // The next ring must not be snoozed as well.
    boxes.whileOpen = nullptr;
    ASSERT_EQ(alarm.Alrm_tm().text(), "12:03:00 AM");
    agents.clear();
    tickAt(at(5, 0, 2, 59));
    EXPECT_FALSE(main.Timer2().isActive());
    tickAt(at(5, 0, 3, 0));
    EXPECT_TRUE(main.Timer2().isActive());
    EXPECT_EQ(agents.linesOf("Main_alrm").value(1),
              "Speak You had set the alarm for: 12:03:00 AM. And the time now is : 12:03:00 AM");
}

// The only test here that leaves the ring to the real Timer2. Nothing calls its handler directly,
// and the waits below run the event loop.
TEST_F(WatchTest, RingTimerWiringRingsOnceAboutOneAndAHalfSecondsLater)
{
    armAlarm({"10", "30", "00", "AM"});
    tickAt(at(4, 10, 29, 59));
    QElapsedTimer elapsed;
    elapsed.start();
    tickAt(at(4, 10, 30, 0));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes.size(), size_t(1), 3000);
    // A little under the 1500 ms interval, because a timer may fire slightly early.
    EXPECT_GE(elapsed.elapsed(), 1450);
    // Longer than one more interval, so a timer left running would have opened a second box.
    QTest::qWait(1700);
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(WatchTest, PeekWithTheAlarmWindowNeverOpenedLoadsItHidden)
{
    // Nothing has been armed, so no window code has yet had reason to load the alarm window.
    EXPECT_FALSE(alarm.isLoaded());
    QTest::mousePress(&main.Command3(), Qt::LeftButton);
    EXPECT_FALSE(main.Command3().isVisible());
    EXPECT_TRUE(alarm.isLoaded());
    EXPECT_FALSE(alarm.isVisible());
    // Loading the window also brings up its character, even though the window itself stays hidden.
    EXPECT_EQ(agents.linesOf("Alarm"), (QStringList{"Load Merlin Merlin.acs", "Item Merlin", "Show"}));
    EXPECT_EQ(main.Label8().caption(), "");
    // The press hid Command3 and uncovered Label8, so the release goes to the label, which brings
    // the button back.
    QTest::mouseRelease(&main.Label8(), Qt::LeftButton);
    EXPECT_TRUE(main.Command3().isVisible());
}

// The peek shows the alarm in Label8, the same label that a firing resets. The text therefore
// changes under the held button, and the peek itself lasts until the release.
TEST_F(WatchTest, PeekShowsTheArmedAlarmAndAMatchWhileHeldWritesAlarmNotSet)
{
    armAlarm({"10", "30", "00", "AM"});
    tickAt(at(4, 10, 29, 59));
    QTest::mousePress(&main.Command3(), Qt::LeftButton);
    EXPECT_EQ(main.Label8().caption(), "10:30:00 AM");
    tickAt(at(4, 10, 30, 0));
    EXPECT_EQ(main.Label8().caption(), "Alarm Not Set");
    EXPECT_FALSE(main.Command3().isVisible());
    QTest::mouseRelease(&main.Label8(), Qt::LeftButton);
    EXPECT_TRUE(main.Command3().isVisible());
}

// Through the window system, as a real mouse: the press hides the button it went to and
// the release reaches the label it uncovered.
TEST_F(WatchTest, AnyMouseButtonPeeks)
{
    armAlarm({"10", "30", "00", "AM"});
    // Events sent to the QWindow pass through Qt's own delivery, which picks the receiving widget
    // and follows any grab. Sent to a widget directly, they would skip that.
    QWindow* screenWindow = main.window().windowHandle();
    // The window expects its own coordinates, so the button's centre is mapped before the press
    // hides it.
    const QPoint centre = main.Command3().mapTo(&main.window(), main.Command3().rect().center());
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton, Qt::LeftButton}) {
        QTest::mousePress(screenWindow, button, {}, centre);
        EXPECT_FALSE(main.Command3().isVisible()) << button;
        EXPECT_EQ(main.Label8().caption(), "10:30:00 AM");
        QTest::mouseRelease(screenWindow, button, {}, centre);
        EXPECT_TRUE(main.Command3().isVisible()) << button;
    }
}

TEST_F(WatchTest, SpacePeeksUntilReleasedAndTheNextClickStillCounts)
{
    armAlarm({"10", "30", "00", "AM"});
    main.show();
    // A widget has the keyboard focus only in the active window, so the key press would otherwise
    // miss Command3.
    QApplication::setActiveWindow(&main.window());
    main.Command3().setFocus();
    QWindow* screenWindow = main.window().windowHandle();
    QTest::keyPress(screenWindow, Qt::Key_Space);
    EXPECT_FALSE(main.Command3().isVisible());
    EXPECT_EQ(main.Label8().caption(), "10:30:00 AM");
    QTest::keyRelease(screenWindow, Qt::Key_Space);
    EXPECT_TRUE(main.Command3().isVisible());
    // Hiding a focused button moves the focus away, so it has to be given back when the peek ends.
    EXPECT_TRUE(main.Command3().hasFocus());
    // A grab left behind would swallow the next click, which the click on Command2 below checks in
    // practice.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);

    agents.clear();
    const QPoint read = main.Command2().mapTo(&main.window(), main.Command2().rect().center());
    QTest::mouseClick(screenWindow, Qt::LeftButton, {}, read);
    EXPECT_EQ(agents.linesOf("Main_alrm").value(0), "Play Read");
}

TEST_F(WatchTest, ARingWhileThePeekIsHeldEndsThePeekAndLosesNoClick)
{
    armAlarm({"10", "30", "00", "AM"});
    QWindow* screenWindow = main.window().windowHandle();
    const QPoint peek = main.Command3().mapTo(&main.window(), main.Command3().rect().center());
    tickAt(at(4, 10, 29, 59));
    QTest::mousePress(screenWindow, Qt::LeftButton, {}, peek);
    ASSERT_FALSE(main.Command3().isVisible());
    // Fires the alarm while the button is still held, which starts Timer2 but leaves the peek in
    // place.
    tickAt(at(4, 10, 30, 0));
    // The ring's box is a real modal box, which takes the release of the held button.
    bool peekEndedWhileOpen = false;
    boxes.whileOpen = [&] {
        QMessageBox box(QMessageBox::NoIcon, "VLR Alarm Triggered....", "Alarm Ringing !!!", QMessageBox::Ok);
        // Modality takes effect when the window is shown, so it is set first.
        box.setModal(true);
        box.show();
        // The peek must be over before the box is up: the button is back and nothing holds the
        // mouse, because the release will never reach the label.
        peekEndedWhileOpen = main.Command3().isVisible() && QWidget::mouseGrabber() == nullptr;
        box.hide();
    };
    main.watch().Timer2_Timer();
    EXPECT_TRUE(peekEndedWhileOpen);
    EXPECT_TRUE(main.Command3().isVisible());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    agents.clear();
    const QPoint read = main.Command2().mapTo(&main.window(), main.Command2().rect().center());
    // No release was ever sent for the held button, and still the first click after the box must
    // reach Command2.
    QTest::mouseClick(screenWindow, Qt::LeftButton, {}, read);
    EXPECT_EQ(agents.linesOf("Main_alrm").value(0), "Play Read");
}

} // namespace
} // namespace vellori::testing
