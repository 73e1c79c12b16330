// SPDX-License-Identifier: GPL-3.0-or-later
// The kept alarm and reminder through the real windows and a real file: saved as they
// change, discarded by the user's own actions, kept through the end of the session, and
// restored after the greeting at the next start, ringing late rather than never.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "WindowFixture.h"
#include "state/StateStore.h"
#include "time/TimeText.h"
#include "windows/Alarm.h"
#include "windows/Main.h"
#include "windows/Main_alrm.h"
#include "windows/Remind.h"
#include "windows/StateKeeper.h"

namespace vellori::testing {
namespace {

// Drives the windows and the keeper against a real file in a temporary folder, then reads that
// file back, so each check sees what the next start would find. The tests arm through the windows,
// move the fake clock and tick Main_alrm by hand. The restoring tests go the other way: they write
// the file first, set the clock where the moment of starting matters, and only then call start().
// In between lie the user's discards, the end of the session, damaged files and saves that fail.
QDateTime at(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 5, day), QTime(hour, minute, second));
}

// The members build on one another in declaration order: the store takes its path from the folder,
// and the keeper works on the fixture's forms and this store. Reordering them would hand out a
// member before it is constructed.
class StateKeeperTest : public WindowFixture {
protected:
    QTemporaryDir folder;
    // The store lives one level below the temporary folder. Tests that write the file by hand make
    // this folder first, and the test of failing saves puts a plain file in its place.
    StateStore store{folder.filePath("vellori")};
    StateKeeper keeper{forms, store};

    StateKeeperTest() { clock.set(at(4, 22, 10)); }

    // The splash hands over to Main, which greets; what was kept comes back after that.
    void start()
    {
        forms.main().show();
        // The tests read the log and the windows straight after start(), so what the greeting sets
        // off must have run by then.
        settle();
    }
    // Reads the file anew on each call, so it shows what reached the disk and not what the keeper
    // remembers. It drops the fault, so tests about damaged files call store.load() themselves.
    KeptState kept() { return store.load().state; }

    // Arms the alarm at 22:10 and the reminder at 22:11, so that a mix-up of the two moments of
    // setting would show. Both times have passed for May 4, so both come due on May 5.
    void armBoth()
    {
        start();
        armAlarm(forms, {"7", "00", "00", "AM"});
        clock.advance(60);
        armReminder(forms, {"9", "30", "00", "PM"}, "Dentist");
    }
    // Runs one tick by calling the timer's handler directly, then delivers what the tick posted,
    // so that a box or a save queued by it is done before the next check.
    void tickAt(const QDateTime& now)
    {
        clock.set(now);
        forms.mainAlrm().Timer1_Timer();
        QCoreApplication::sendPostedEvents();
    }
};

TEST_F(StateKeeperTest, SavesWhatIsArmedAsItChanges)
{
    armBoth();
    EXPECT_EQ(kept(), (KeptState{.alarm = {"7:00:00 AM", at(4, 22, 10)},
                                 .reminder = {"9:30:00 PM", at(4, 22, 11)},
                                 .event = "Dentist"}));
    // The event text is read when the reminder fires, so a later edit is kept too.
    forms.remind().Event1().setText("Dentist at noon");
    EXPECT_EQ(kept().event, "Dentist at noon");
    // Chosen but not yet accepted already rings, so it is kept already.
    forms.mainAlrm().Command1().click();  // "Modify &Alarm"
    // Command3 drops the armed alarm, as the alarm_Reset_Counters case below checks, so what is
    // kept afterwards can only come from the new choice.
    forms.alarm().Command3_Click();
    chooseAlarm(forms, {"8", "15", "00", "PM"});
    EXPECT_EQ(kept().alarm.time, "8:15:00 PM");
}

// One action of the user and what it should discard. The flags say what goes, while the file shows
// what stays, so the test compares against their negation.
struct UserAction {
    const char* name;
    std::function<void(Forms&)> act;
    bool alarmGoes;
    bool reminderGoes;
};

class UserActions : public StateKeeperTest, public ::testing::WithParamInterface<UserAction> {};

TEST_P(UserActions, DiscardAsTheWindowsDo)
{
    armBoth();
    GetParam().act(forms);
    // An unload or an exit may finish only in the event loop, so the file is read after that has
    // run.
    settle();
    EXPECT_EQ(kept().alarm.isArmed(), !GetParam().alarmGoes);
    EXPECT_EQ(kept().reminder.isArmed(), !GetParam().reminderGoes);
}

// Actions in the alarm window touch only the alarm, and closing the reminder window only the
// reminder. Leaving through Main_alrm discards both, and the reminder's Cancel discards neither.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserActions,
    ::testing::Values(
        UserAction{"alarm_Cancel", [](Forms& f) { f.alarm().Command4_Click(); }, true, false},
        UserAction{"alarm_Reset_Counters", [](Forms& f) { f.alarm().show(); f.alarm().Command3_Click(); }, true, false},
        UserAction{"alarm_refused", [](Forms& f) {
                       f.mainAlrm().Command1().click();
                       // The placeholder is no hour, so the accept that follows is refused, and
                       // the alarm armed before is expected to be gone as well.
                       f.alarm().Combo1().setEditText("Hour");
                       f.alarm().Command1_Click();
                   }, true, false},
        UserAction{"reminder_close_box", [](Forms& f) { f.remind().unload(); }, false, true},
        UserAction{"reminder_Cancel_keeps_it", [](Forms& f) { f.remind().Command2_Click(); }, false, false},
        UserAction{"File_Exit", [](Forms& f) { f.mainAlrm().mnuExit_Click(); }, true, true},
        UserAction{"main_window_closed", [](Forms& f) { f.mainAlrm().unload(); }, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The alarm set on the evening of May 4 fires on May 5 at 7:00 and leaves the file alone; the
// reminder stays until its own tick at 21:30 empties the file.
TEST_F(StateKeeperTest, FiredItemsAreDiscarded)
{
    armBoth();
    tickAt(at(5, 7, 0));
    EXPECT_FALSE(kept().alarm.isArmed());
    EXPECT_TRUE(kept().reminder.isArmed());
    tickAt(at(5, 21, 30));
    EXPECT_TRUE(kept().isEmpty());
}

TEST_F(StateKeeperTest, EndOfTheSessionKeepsWhatIsArmed)
{
    armBoth();
    // This must come before the unload. Without it the same unload counts as the user closing the
    // window and discards both, as the main_window_closed case shows.
    keeper.holdForSessionEnd();
    forms.mainAlrm().unload();
    settle();
    EXPECT_TRUE(kept().alarm.isArmed());
    EXPECT_TRUE(kept().reminder.isArmed());
}

TEST_F(StateKeeperTest, RestoresAfterTheGreetingAsItWasLeft)
{
    // save() answers with an empty text when it worked. The test stops here otherwise, since there
    // would be nothing to restore.
    ASSERT_EQ(store.save({.alarm = {"7:00:00 AM", at(4, 22, 10)},
                          .reminder = {"9:30:00 PM", at(4, 22, 11)},
                          .event = "Dentist"}),
              "");
    // At 6:00 on May 5 both times still lie ahead, so they are restored as kept and not reported
    // as missed.
    clock.set(at(5, 6, 0));
    start();
    const QStringList log = agents.log();
    const qsizetype greeting = log.indexOf("Main: Speak  Welcome to Vellori!");
    const qsizetype keptAlarm = log.indexOf("Main_alrm: Speak I have kept your alarm for 7:00:00 AM.");
    const qsizetype keptReminder = log.indexOf("Main_alrm: Speak I have kept your reminder for 9:30:00 PM.");
    // indexOf() gives -1 for a line that was never spoken. With the greeting known to be at 0 or
    // later, the comparisons below also fail when a message is absent.
    ASSERT_GE(greeting, 0) << log.join("\n").toStdString();
    EXPECT_GT(keptAlarm, greeting) << log.join("\n").toStdString();
    EXPECT_GT(keptReminder, keptAlarm);
    // The user goes on in Main_alrm, with both armed as they were accepted.
    EXPECT_FALSE(forms.main().isVisible());
    EXPECT_TRUE(forms.mainAlrm().isVisible());
    Alarm& alarm = forms.alarm();
    EXPECT_FALSE(alarm.isVisible());
    EXPECT_EQ(alarm.Alrm_tm().text(), "7:00:00 AM");
    EXPECT_EQ(alarm.Combo1().currentText(), "7");
    // Command1 off and Command2 on is how the alarm window stands while an alarm is armed; after
    // firing it is the other way round.
    EXPECT_FALSE(alarm.Command1().isEnabled());
    EXPECT_TRUE(alarm.Command2().isEnabled());
    Remind& remind = forms.remind();
    EXPECT_FALSE(remind.isVisible());
    EXPECT_EQ(remind.time1().text(), "9:30:00 PM");
    EXPECT_EQ(remind.Event1().text(), "Dentist");
    EXPECT_EQ(remind.Combo5().currentText(), "30");
    // Restoring is no change: the moments of setting stay.
    EXPECT_EQ(kept().alarm.armedAt, at(4, 22, 10));

    // Nothing rings early; each rings at its time.
    agents.clear();
    tickAt(at(5, 6, 59, 59));
    EXPECT_TRUE(agents.linesOf("Main_alrm").isEmpty());
    tickAt(at(5, 7, 0));
    EXPECT_TRUE(agents.linesOf("Main_alrm").contains(
        "Speak You had set the alarm for: 7:00:00 AM. And the time now is : 7:00:00 AM"));
    EXPECT_TRUE(forms.mainAlrm().Timer2().isActive());
}

// Set on the evening of May 4 for 7:00 and 9:30 AM, both came due on May 5 before the start at
// 9:45. The message therefore names May 5, the day of the miss, and not the day of setting.
TEST_F(StateKeeperTest, MissedWhileDownRingsLateAndSaysWhen)
{
    ASSERT_EQ(store.save({.alarm = {"7:00:00 AM", at(4, 22, 10)},
                          .reminder = {"9:30:00 AM", at(4, 22, 11)},
                          .event = "Dentist"}),
              "");
    clock.set(at(5, 9, 45));
    start();
    const QStringList said = agents.linesOf("Main_alrm");
    const QString day = dateText(QDate(2026, 5, 5));
    EXPECT_TRUE(said.contains("Speak While I was away, your alarm for 7:00:00 AM was missed on " + day +
                              ". Here it comes, late!"))
        << said.join("\n").toStdString();
    EXPECT_TRUE(said.contains("Speak While I was away, your reminder for 9:30:00 AM was missed on " + day +
                              ". Here it comes, late!"));
    // The first tick rings the alarm, the next announces the reminder and shows its box.
    agents.clear();
    // Only one item is announced per tick, the alarm first. It names the time that was set,
    // 7:00:00, beside the real time, 9:45:01.
    tickAt(at(5, 9, 45, 1));
    EXPECT_EQ(agents.linesOf("Main_alrm"),
              (QStringList{"Play Announce",
                           "Speak You had set the alarm for: 7:00:00 AM. And the time now is : 9:45:01 AM"}));
    EXPECT_TRUE(forms.mainAlrm().Timer2().isActive());
    tickAt(at(5, 9, 45, 2));
    // The alarm's own box waits for Timer2, so the only box so far is the reminder's.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0], (ShownBox{"Dentist!", "VLR Reminder Service"}));
    EXPECT_TRUE(kept().isEmpty());
}

TEST_F(StateKeeperTest, CorruptFileIsReportedOnceAndReplaced)
{
    // QFile creates a file but no missing folders.
    QDir().mkpath(folder.filePath("vellori"));
    QFile file(store.filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The JSON breaks off inside a string, so nothing in it can be used.
    file.write("{\"version\": 1, \"alarm\": {\"time\": \"7:00");
    file.close();
    start();
    EXPECT_EQ(agents.linesOf("Main").last(),
              "Speak I could not read the alarm and reminder I had kept, so I have started afresh.");
    EXPECT_FALSE(forms.mainAlrm().isLoaded());
    // The start has to rewrite the damaged file. A load without fault and without content means
    // that the next start has nothing to report.
    const StateStore::Loaded replaced = store.load();
    EXPECT_TRUE(replaced.fault.isEmpty()) << replaced.fault.toStdString();
    EXPECT_TRUE(replaced.state.isEmpty());
}

TEST_F(StateKeeperTest, ABadReminderLeavesTheAlarmKept)
{
    QDir().mkpath(folder.filePath("vellori"));
    QFile file(store.filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The event is an array where a text belongs. That spoils the reminder alone, and the alarm
    // beside it must survive.
    file.write(R"({"version": 1, "alarm": {"time": "7:00:00 AM", "armedAt": "2026-05-04T20:10:00Z"},
                   "reminder": {"time": "9:30:00 PM", "armedAt": "2026-05-04T20:11:00Z", "event": ["Dentist"]}})");
    file.close();
    start();
    EXPECT_TRUE(agents.linesOf("Main").contains("Speak I could not read the reminder I had kept."));
    EXPECT_EQ(forms.alarm().Alrm_tm().text(), "7:00:00 AM");
    EXPECT_EQ(forms.remind().time1().text(), "");
    // Replaced by what was kept, so that it is said once.
    const StateStore::Loaded replaced = store.load();
    EXPECT_TRUE(replaced.fault.isEmpty()) << replaced.fault.toStdString();
    EXPECT_EQ(replaced.state.alarm.time, "7:00:00 AM");
}

// Three failed saves in a row are reported once. The successful save at 8:15 ends that run, so the
// next failure is reported again and the count reaches 2.
TEST_F(StateKeeperTest, AFailedSaveIsSaidOnceUntilASaveSucceeds)
{
    const QString notKept =
        "Speak Your alarm and reminder could not be kept for the next start. They still ring while I am running.";
    start();
    // A file where the folder belongs: every save fails.
    QFile blocker(folder.filePath("vellori"));
    const auto block = [&] {
        // The second time round, the successful save has left a folder here, which must go before
        // a file can take its name.
        QDir(blocker.fileName()).removeRecursively();
        // Opening for writing creates the empty file. A failed ASSERT inside the lambda leaves
        // only the lambda, not the test.
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
    };
    block();
    chooseAlarm(forms, {"7", "00", "00", "AM"});
    chooseAlarm(forms, {"8", "00", "00", "AM"});
    armReminder(forms, {"9", "30", "00", "PM"}, "Dentist");
    EXPECT_EQ(agents.linesOf("Main_alrm").count(notKept), 1);

    ASSERT_TRUE(blocker.remove());
    chooseAlarm(forms, {"8", "15", "00", "AM"});
    EXPECT_EQ(kept().alarm.time, "8:15:00 AM");
    block();
    chooseAlarm(forms, {"8", "30", "00", "AM"});
    EXPECT_EQ(agents.linesOf("Main_alrm").count(notKept), 2);
}

// With no file at all Main stays in front and the greeting is its last word, whereas a restore
// moves on to Main_alrm.
TEST_F(StateKeeperTest, NothingKeptIsAQuietStart)
{
    start();
    EXPECT_TRUE(forms.main().isVisible());
    EXPECT_FALSE(forms.mainAlrm().isLoaded());
    EXPECT_EQ(agents.linesOf("Main").last(), "Speak  Welcome to Vellori!");
}

} // namespace
} // namespace vellori::testing
