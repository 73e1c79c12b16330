// SPDX-License-Identifier: GPL-3.0-or-later
// The alarm settings window: its states, the Set Alarm check, and the ways out.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "WindowFixture.h"
#include "app/Label.h"
#include "windows/Alarm.h"
#include "windows/Main_alrm.h"

namespace vellori::testing {
namespace {

// Follows an alarm from the four selectors through Set Alarm to being accepted, reset, cancelled
// or modified. Command1 checks the selectors and puts the resulting time in Alrm_tm, whose text is
// the armed alarm; empty means none. Success swaps the enabled buttons from Set to Accept and
// Reset, and a refusal leaves Set enabled. Accept hides the window and so keeps Alrm_tm, while
// Cancel and Esc unload it and lose the alarm. Most tests arm through the window first and then
// check the text, the buttons and the character's requests.
const QString confirmation =
    QStringLiteral(". Please click on the 'Accept Settings' button to confirm the settings. "
                   "Or click the 'Reset Counters' button to modify.");
// A refusal is two Play and Speak pairs, and the comparison is exact, so their order and wording
// count.
const QStringList refusal{"Play Decline", "Speak The time set for the alarm has invalid characters! ",
                          "Play GestureLeft", "Speak Please choose appropriate values from the given fields!"};

class AlarmWindow : public WindowFixture {
protected:
    Alarm& alarm = forms.alarm();

    // setEditText takes text that is not in the list, which lets cases enter values such as "noon"
    // or " 9 ".
    void choose(const QString& hour, const QString& minute, const QString& second, const QString& meridiem)
    {
        alarm.Combo1().setEditText(hour);
        alarm.Combo2().setEditText(minute);
        alarm.Combo3().setEditText(second);
        alarm.Combo4().setEditText(meridiem);
    }
    // Uses the same order as choose() and SetAlarmCase::typed, so the lists can be compared
    // directly.
    QStringList selectors()
    {
        return {alarm.Combo1().currentText(), alarm.Combo2().currentText(), alarm.Combo3().currentText(),
                alarm.Combo4().currentText()};
    }
    // Set Alarm offered alone, or Accept Settings and Reset Counters together.
    void expectSetOffered(bool offered)
    {
        // Command4, the cancel button, must stay enabled in both states.
        EXPECT_EQ(alarm.Command1().isEnabled(), offered);
        EXPECT_EQ(alarm.Command2().isEnabled(), !offered);
        EXPECT_EQ(alarm.Command3().isEnabled(), !offered);
        EXPECT_TRUE(alarm.Command4().isEnabled());
    }
    // Shown and chosen, as after a valid Set Alarm; the log starts empty.
    void armThroughWindow(const QString& hour, const QString& minute, const QString& second, const QString& meridiem)
    {
        alarm.show();
        choose(hour, minute, second, meridiem);
        alarm.Command1_Click();
        // Cleared last, so that a test sees only the requests made after arming.
        agents.clear();
    }
};

TEST_F(AlarmWindow, OpensUnsetAndAttachesWithoutMoving)
{
    alarm.show();
    EXPECT_EQ(agents.linesOf("Alarm"), (QStringList{"Load Merlin Merlin.acs", "Item Merlin", "Show"}));
    EXPECT_EQ(selectors(), (QStringList{"Hour", "Minute(s)", "Second", "AM"}));
    EXPECT_EQ(alarm.Alrm_tm().text(), "");
    EXPECT_FALSE(alarm.Alrm_tm().isEnabled());
    expectSetOffered(true);
}

// The armed text doubles as the verdict: the test takes the refusal branch when it is empty.
struct SetAlarmCase {
    const char* name;
    QStringList typed;      // hour, minute, second, AM/PM
    QString armed;          // empty when refused
};

void PrintTo(const SetAlarmCase& setCase, std::ostream* out) { *out << setCase.name; }

class SetAlarm : public AlarmWindow, public ::testing::WithParamInterface<SetAlarmCase> {};

TEST_P(SetAlarm, ConfirmsTheNormalisedTimeOrRefusesLikeAPlaceholder)
{
    const SetAlarmCase& setCase = GetParam();
    alarm.show();
    // Without this earlier alarm a refusal that forgot to clear the field would go unnoticed,
    // since the field starts empty.
    alarm.Alrm_tm().setText("9:00:00 AM");  // an alarm armed earlier
    choose(setCase.typed[0], setCase.typed[1], setCase.typed[2], setCase.typed[3]);
    agents.clear();
    alarm.Command1_Click();

    EXPECT_EQ(alarm.Alrm_tm().text(), setCase.armed);
    if (setCase.armed.isEmpty()) {
        EXPECT_EQ(agents.linesOf("Alarm"), refusal);
        // Focus goes to the hour selector whichever one was refused, for example when only the
        // second is a placeholder.
        EXPECT_TRUE(holdsFocus(alarm.Combo1()));
        expectSetOffered(true);
        EXPECT_EQ(selectors(), setCase.typed);  // what the user typed stays for correcting
    } else {
        EXPECT_EQ(agents.linesOf("Alarm"),
                  QStringList{"Speak The alarm time has been set for " + setCase.armed + confirmation});
        expectSetOffered(false);
        // The selectors are rewritten to the normalised parts. "7:05:09 PM" without colons and
        // blanks is "70509PM", which must equal "7", "05", "09" and "PM" joined.
        EXPECT_EQ(selectors().join(""), QString(setCase.armed).remove(':').remove(' '));
    }
    // A refusal is told by the character alone, never by a message box.
    EXPECT_TRUE(boxes.boxes.empty());
}

// In typed_values_normalised, "07" loses its zero, "5" gains one, " 9 " is trimmed and padded to
// "09", and "pm" is put in capitals. The hour 12 stays 12 for both noon and midnight.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetAlarm,
    ::testing::Values(
        SetAlarmCase{"noon", {"12", "00", "00", "PM"}, "12:00:00 PM"},
        SetAlarmCase{"midnight", {"12", "00", "00", "AM"}, "12:00:00 AM"},
        SetAlarmCase{"typed_values_normalised", {"07", "5", " 9 ", "pm"}, "7:05:09 PM"},
        // One refused selector at a time: the window reads all four. Which texts are
        // refused is the selector values' own table.
        SetAlarmCase{"only_hour_placeholder", {"Hour", "30", "00", "PM"}, ""},
        SetAlarmCase{"only_minute_placeholder", {"7", "Minute(s)", "00", "PM"}, ""},
        SetAlarmCase{"only_second_placeholder", {"7", "30", "Second", "PM"}, ""},
        SetAlarmCase{"meridiem_word", {"7", "30", "00", "noon"}, ""},
        SetAlarmCase{"all_placeholders", {"Hour", "Minute(s)", "Second", "AM"}, ""}));

TEST_F(AlarmWindow, KeysTypedIntoTheSelectorsAreNotCompletedFromTheList)
{
    alarm.show();
    // Completion only acts in a focused field of the active window.
    QApplication::setActiveWindow(&alarm.window());
    // Each entry is only the start of a possible value, such as "p" for "PM", so a completer would
    // have something to add and the text would differ from the keys.
    const std::vector<std::pair<QComboBox*, QString>> typing{
        {&alarm.Combo1(), "1"}, {&alarm.Combo2(), "5"}, {&alarm.Combo3(), "0"}, {&alarm.Combo4(), "p"}};
    for (const auto& [selector, keys] : typing) {
        selector->setFocus();
        selector->lineEdit()->selectAll();
        QTest::keyClicks(selector->lineEdit(), keys);
        EXPECT_EQ(selector->currentText(), keys);
    }
    alarm.Combo4().lineEdit()->selectAll();
    QTest::keyClicks(alarm.Combo4().lineEdit(), "pm");
    alarm.Command1_Click();
    // The uncompleted "1", "5", "0" and "pm" are still valid input; Set Alarm does the padding.
    EXPECT_EQ(alarm.Alrm_tm().text(), "1:05:00 PM");
}

TEST_F(AlarmWindow, AfterARefusalTypingReplacesTheFocusedPlaceholder)
{
    alarm.show();
    QApplication::setActiveWindow(&alarm.window());
    choose("Hour", "30", "00", "PM");
    alarm.Command1_Click();
    // Nothing is selected by the test itself: the refusal must leave "Hour" focused and selected,
    // or the key would be added to the word instead of replacing it.
    QTest::keyClicks(alarm.Combo1().lineEdit(), "7");
    EXPECT_EQ(alarm.Combo1().currentText(), "7");
}

TEST_F(AlarmWindow, AcceptHidesKeepingTheAlarmAndFocusesMainAlrm)
{
    armThroughWindow("7", "05", "00", "PM");
    alarm.Command2_Click();
    EXPECT_EQ(agents.linesOf("Alarm"), QStringList{"Speak Alarm settings accepted!"});
    // Hidden but still loaded is what keeps the alarm, because Alrm_tm belongs to the loaded
    // window.
    EXPECT_TRUE(alarm.isLoaded());
    EXPECT_FALSE(alarm.isVisible());
    EXPECT_TRUE(forms.mainAlrm().isVisible());
    EXPECT_EQ(alarm.Alrm_tm().text(), "7:05:00 PM");
    expectSetOffered(false);
    // Hidden, its clock goes on.
    clock.set(QDateTime(QDate(2002, 2, 7), QTime(19, 4, 1)));
    // Calling the handler directly avoids waiting for a real tick; the time comes from the fake
    // clock.
    alarm.Timer1_Timer();
    EXPECT_EQ(alarm.Label5().caption(), "7:04:01 PM");
}

TEST_F(AlarmWindow, ResetPutsSelectorsBackAndEmptiesTheAlarm)
{
    armThroughWindow("7", "05", "00", "PM");
    alarm.Command3_Click();
    EXPECT_EQ(agents.linesOf("Alarm"), QStringList{"Speak Resetting all counters!"});
    // These are the texts the window opens with, so a reset ends in the same state as a fresh
    // load.
    EXPECT_EQ(selectors(), (QStringList{"Hour", "Minute(s)", "Second", "AM"}));
    EXPECT_EQ(alarm.Alrm_tm().text(), "");
    expectSetOffered(true);
    EXPECT_TRUE(alarm.isVisible());
}

TEST_F(AlarmWindow, CancelAndEscapeDiscardTheWindowWithItsAlarm)
{
    for (bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Esc" : "Cancel");
        armThroughWindow("7", "05", "00", "PM");
        if (byEscape)
            QTest::keyClick(alarm.Combo2().lineEdit(), Qt::Key_Escape);  // from inside a selector
        else
            alarm.Command4_Click();
        settle();
        EXPECT_FALSE(alarm.isLoaded());
        EXPECT_TRUE(forms.mainAlrm().isVisible());
        // Checked before Alrm_tm is read below, because that read loads the window again and would
        // add Load, Item and Show to the log.
        EXPECT_EQ(agents.linesOf("Alarm"), QStringList{"Unload Merlin"});
        // A later reference starts afresh, with no alarm.
        EXPECT_EQ(alarm.Alrm_tm().text(), "");
        EXPECT_FALSE(alarm.isVisible());
        // The read above left the window loaded and hidden; unloading it gives the second pass the
        // same start as the first.
        alarm.unload();
        settle();
    }
}

TEST_F(AlarmWindow, ModifyAlarmReopensWithTheArmedAlarmAndSetOffered)
{
    armThroughWindow("7", "05", "00", "PM");
    alarm.Command2_Click();
    forms.mainAlrm().Command1().click();
    EXPECT_TRUE(alarm.isVisible());
    EXPECT_EQ(alarm.Alrm_tm().text(), "7:05:00 PM");
    EXPECT_EQ(selectors(), (QStringList{"7", "05", "00", "PM"}));
    // Coming back through Main_alrm offers Set again although an alarm is armed, unlike the state
    // that Accept left behind.
    expectSetOffered(true);

    // A refused choice now discards the armed alarm.
    alarm.Combo3().setEditText("Second");
    // One placeholder is enough: the other three selectors still hold valid values, yet the armed
    // 7:05:00 PM is emptied.
    alarm.Command1_Click();
    EXPECT_EQ(alarm.Alrm_tm().text(), "");
    expectSetOffered(true);
}

TEST_F(AlarmWindow, ReadingTheAlarmOfAnUnloadedWindowLoadsItHidden)
{
    // Reading the control is what loads the window, so this line has to come before the checks
    // below.
    EXPECT_EQ(alarm.Alrm_tm().text(), "");
    EXPECT_TRUE(alarm.isLoaded());
    EXPECT_FALSE(alarm.isVisible());
    EXPECT_EQ(agents.linesOf("Alarm"), (QStringList{"Load Merlin Merlin.acs", "Item Merlin", "Show"}));
}

TEST_F(AlarmWindow, ClockTickWiringRefreshesTheTimeLabel)
{
    alarm.show();
    clock.set(QDateTime(QDate(2002, 2, 7), QTime(0, 0, 7)));
    // Still the design caption, which shows that setting the clock changes nothing by itself; the
    // new text can only come from the running timer, given up to 2.5 seconds.
    EXPECT_EQ(alarm.Label5().caption(), "Time");
    QTRY_COMPARE_WITH_TIMEOUT(alarm.Label5().caption(), QString("12:00:07 AM"), 2500);
}

} // namespace
} // namespace vellori::testing
