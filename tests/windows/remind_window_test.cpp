// SPDX-License-Identifier: GPL-3.0-or-later
// The reminder settings window: Accept's check, Cancel, the close box, and what it keeps.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "WindowFixture.h"
#include "app/Label.h"
#include "windows/Main_alrm.h"
#include "windows/Remind.h"

namespace vellori::testing {
namespace {

// These tests cover the reminder settings window, whose four combo boxes take typed text that
// Accept checks and joins into the time kept in time1. An accepted time arms the reminder and
// hides the window, while a refused one leaves the earlier time and the window as they were.
// Hiding keeps the state, so Cancel and Accept preserve the reminder, but the close box unloads
// the window and the reminder goes with it. The refusal list is the exact order of gestures and
// sentences expected for each rejected entry.
const QStringList refusal{"Play Confused", "Speak Sorry! But the fields contain invalid values!", "Play GestureLeft",
                          "Speak Please select appropriate values from the given option lists!"};

class RemindWindow : public WindowFixture {
protected:
    Remind& remind = forms.remind();

    // Takes hour, minute, second and AM or PM in that order, and needs all four. setEditText()
    // accepts text that is not in the option lists, which is how invalid and loosely written
    // values get in.
    void choose(const QStringList& typed)
    {
        remind.Combo4().setEditText(typed[0]);
        remind.Combo5().setEditText(typed[1]);
        remind.Combo6().setEditText(typed[2]);
        remind.Combo7().setEditText(typed[3]);
    }
    QStringList selectors()
    {
        return {remind.Combo4().currentText(), remind.Combo5().currentText(), remind.Combo6().currentText(),
                remind.Combo7().currentText()};
    }
};

TEST_F(RemindWindow, OpensWithPlaceholdersAndMovesMerlinToItsPlace)
{
    remind.show();
    EXPECT_EQ(agents.linesOf("Remind"),
              (QStringList{"Load Merlin Merlin.acs", "Item Merlin", "MoveTo 55 175 200", "Show"}));
    // The first three placeholders are not valid values, so Accept refuses a window left
    // untouched; AM is already a real choice.
    EXPECT_EQ(selectors(), (QStringList{"Hr", "Min", "Sec", "AM"}));
    EXPECT_FALSE(remind.time1().isVisible());
    EXPECT_EQ(remind.time1().text(), "");
    EXPECT_EQ(remind.Command1().text(), "&Accept ");
}

TEST_F(RemindWindow, AcceptStoresTheReminderHidesAndFocusesMainAlrm)
{
    remind.show();
    choose({"9", "30", "00", "PM"});
    remind.Event1().setText("Dentist");
    agents.clear();
    remind.Command1_Click();
    EXPECT_EQ(remind.time1().text(), "9:30:00 PM");
    EXPECT_EQ(agents.linesOf("Remind"), QStringList{"Speak VLR Reminder Service has been activated!"});
    // Accept only hides the window. It has to stay loaded, since time1 holds the armed reminder.
    EXPECT_TRUE(remind.isLoaded());
    EXPECT_FALSE(remind.isVisible());
    EXPECT_TRUE(forms.mainAlrm().isVisible());
    EXPECT_EQ(remind.Event1().text(), "Dentist");

    // A second accepted reminder replaces the first; typed values arrive in the list's form.
    remind.show();
    // The values are normalised before they are stored: " 07" becomes "7", "5" becomes "05", "0"
    // becomes "00" and "am" becomes "AM". The combo boxes are rewritten to match.
    choose({" 07", "5", "0", "am"});
    remind.Command1_Click();
    EXPECT_EQ(remind.time1().text(), "7:05:00 AM");
    EXPECT_EQ(selectors(), (QStringList{"7", "05", "00", "AM"}));
}

class RefusedReminder : public RemindWindow, public ::testing::WithParamInterface<QStringList> {};

TEST_P(RefusedReminder, KeepsTheArmedReminderAndFocusesTheHour)
{
    remind.show();
    // The reminder is armed by writing the label directly, so the log and the combo boxes hold
    // nothing from an earlier Accept.
    remind.time1().setText("9:30:00 PM");
    choose(GetParam());
    agents.clear();
    remind.Command1_Click();
    EXPECT_EQ(agents.linesOf("Remind"), refusal);
    EXPECT_EQ(remind.time1().text(), "9:30:00 PM");
    EXPECT_TRUE(remind.isVisible());
    // The focus goes to the hour whichever field was wrong, for example also when only the seconds
    // are "60".
    EXPECT_TRUE(holdsFocus(remind.Combo4()));
    EXPECT_TRUE(boxes.boxes.empty());
}

// The cases cover a placeholder left in one field or in all, a placeholder in other letter case,
// an empty hour, seconds one past 59, and "P.M.", which is not read as PM.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedReminder,
                         ::testing::Values(QStringList{"9", "Min", "00", "PM"}, QStringList{"Hr", "Min", "Sec", "AM"},
                                           QStringList{"9", "30", "Sec", "PM"}, QStringList{"hr", "30", "00", "PM"},
                                           QStringList{"", "30", "00", "PM"}, QStringList{"9", "30", "60", "PM"},
                                           QStringList{"9", "30", "00", "P.M."}));

TEST_F(RemindWindow, CancelHidesKeepingEverythingWithoutFocusingMainAlrm)
{
    remind.show();
    choose({"9", "30", "00", "PM"});
    remind.Command1_Click();
    remind.show();
    // The event is changed after Accept to show that Cancel does not undo edits: "Doctor" stays,
    // and so does the armed time.
    remind.Event1().setText("Doctor");
    agents.clear();
    remind.Command2_Click();
    EXPECT_FALSE(remind.isVisible());
    EXPECT_TRUE(forms.mainAlrm().isVisible());
    EXPECT_EQ(remind.time1().text(), "9:30:00 PM");
    EXPECT_EQ(remind.Event1().text(), "Doctor");
    EXPECT_TRUE(agents.linesOf("Remind").isEmpty());
}

TEST_F(RemindWindow, EscapeIsNotCancel)
{
    remind.show();
    QTest::keyClick(&remind.window(), Qt::Key_Escape);
    EXPECT_TRUE(remind.isVisible());
    // Asking isLoaded() does not load the window, so this shows that Escape never reached the code
    // that brings up Main_alrm.
    EXPECT_FALSE(forms.mainAlrm().isLoaded());
}

TEST_F(RemindWindow, CloseBoxDiscardsTheReminderAndFocusesMainAlrmWithoutReleasing)
{
    remind.show();
    choose({"9", "30", "00", "PM"});
    remind.Command1_Click();
    remind.show();
    agents.clear();
    // Unlike Cancel, the close box unloads the window, and the time kept in its label is lost with
    // it.
    remind.window().close();
    settle();
    EXPECT_FALSE(remind.isLoaded());
    EXPECT_TRUE(forms.mainAlrm().isVisible());
    EXPECT_FALSE(agents.linesOf("Remind").contains("Unload Merlin"));
    // The watch's next read makes a new hidden window with no reminder.
    EXPECT_EQ(remind.time1().text(), "");
    EXPECT_FALSE(remind.isVisible());
}

TEST_F(RemindWindow, UnloadByAMainWindowShowsMainAlrmLoadingItFirst)
{
    remind.show();
    // Checked beforehand so that the visible Main_alrm at the end can only come from the unload.
    EXPECT_FALSE(forms.mainAlrm().isLoaded());
    remind.unload();
    settle();
    EXPECT_TRUE(forms.mainAlrm().isVisible());
}

TEST_F(RemindWindow, ClockLabelShowsTheClockText)
{
    remind.show();
    EXPECT_EQ(remind.Label10().caption(), "");
    clock.set(QDateTime(QDate(2002, 2, 7), QTime(12, 0, 0)));
    // The handler is called by hand after the clock is set, so the result does not depend on real
    // time. Noon has to read as 12 PM.
    remind.Timer1_Timer();
    EXPECT_EQ(remind.Label10().caption(), "12:00:00 PM");
}

TEST_F(RemindWindow, EventTextHoldsLongAndUnusualTextWhole)
{
    // Longer than the 32,767 characters a line edit holds unless told otherwise.
    const QString longText(40000, u'x');
    remind.Event1().setText(longText);
    // With the default limit the text would come back cut to 32,767 characters.
    EXPECT_EQ(remind.Event1().text(), longText);
    // The text mixes a tab and control characters with multi-byte characters, and none of them may
    // be dropped or replaced.
    const QString unusual = QString::fromUtf8("tab\there \x01 bell\x07 \xF0\x9F\x98\x80 \xE2\x80\xAE rtl");
    remind.Event1().setText(unusual);
    EXPECT_EQ(remind.Event1().text(), unusual);
}

} // namespace
} // namespace vellori::testing
