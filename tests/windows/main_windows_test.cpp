// SPDX-License-Identifier: GPL-3.0-or-later
// The two main windows: the clock, reading and explaining, navigation, exit and close.

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "time/TimeText.h"

#include "WindowFixture.h"
#include "app/Label.h"
#include "windows/Agnt_test.h"
#include "windows/Alarm.h"
#include "windows/Helper.h"
#include "windows/Intro.h"
#include "windows/Main.h"
#include "windows/Main_alrm.h"
#include "windows/Media.h"
#include "windows/Note.h"
#include "windows/Remind.h"
#include "windows/frmAbout.h"

using namespace vellori;
using namespace vellori::testing;

namespace {

// Adds to the common fixture a list of both main windows, so shared behaviour is tested on each,
// and a record of the order in which forms unload.
class MainWindowsTest : public WindowFixture {
protected:
    // Both kinds behave alike in these respects.
    std::vector<MainFormBase*> mainWindows() { return {&forms.main(), &forms.mainAlrm()}; }

    QStringList unloadOrder;
    // Notes a form's name when its unload starts, so a form that unloads others appears before
    // them. The connections hang on the form objects and survive an unload; a second call in the
    // same test would enter names twice.
    void recordUnloads()
    {
        for (Form* form : forms.all())
            QObject::connect(form, &Form::unloadStarted, [this, form] { unloadOrder.append(form->name()); });
    }
    // Loads the forms without showing them, so that the close lists have something to unload.
    void loadAll()
    {
        for (Form* form : forms.all())
            form->load();
    }
};

} // namespace

TEST_F(MainWindowsTest, ClockTickWritesDateAndClockText)
{
    // The test sets the time itself, so the expected captions are fixed: 22:15:30 must read
    // 10:15:30 PM.
    clock.set(QDateTime(QDate(2002, 2, 7), QTime(22, 15, 30)));
    for (MainFormBase* window : mainWindows()) {
        window->show();
        // Until the first tick the captions still hold their design text.
        EXPECT_EQ(window->Label5().caption(), "Date");
        EXPECT_EQ(window->Label7().caption(), "Time");
        // Runs the tick by hand; the test does not wait for the real timer.
        window->Timer1_Timer();
        EXPECT_EQ(window->Label5().caption(), dateText(QDate(2002, 2, 7)));
        EXPECT_EQ(window->Label7().caption(), "10:15:30 PM");
        EXPECT_TRUE(window->Timer1().isActive());
    }
}

TEST_F(MainWindowsTest, TheDateFollowsMidnightAndAReloadedWindow)
{
    for (MainFormBase* window : mainWindows()) {
        clock.set(QDateTime(QDate(2002, 2, 7), QTime(23, 59, 59)));
        window->show();
        window->Timer1_Timer();
        // One second later it is the next day, so a date written once and then kept would be wrong
        // here.
        clock.set(QDateTime(QDate(2002, 2, 8), QTime(0, 0, 0)));
        window->Timer1_Timer();
        EXPECT_EQ(window->Label5().caption(), dateText(QDate(2002, 2, 8)));
        EXPECT_EQ(window->Label7().caption(), "12:00:00 AM");

        window->unload();
        window->show();  // a new window starts at "Date" on the same day
        window->Timer1_Timer();
        // The clock has not moved since the last tick, so a date remembered from the old window as
        // already written would leave "Date" standing.
        EXPECT_EQ(window->Label5().caption(), dateText(QDate(2002, 2, 8)));
    }
}

TEST_F(MainWindowsTest, ReadDateAndTimeSpeaksTheCaptionsOfTheMoment)
{
    for (MainFormBase* window : mainWindows()) {
        window->show();
        // Drops what the window said on opening, so the log holds just the reading.
        agents.clear();
        window->Command2().click();  // in the first second, before any tick
        window->Timer1_Timer();
        window->Command2_Click();
        const QString now = clockText(clock.now().time());
        // The first reading speaks the design captions as they stand, "Date" and "Time"; the
        // second, after the tick, speaks the real values. Speech follows the captions, not the
        // clock.
        EXPECT_EQ(agents.linesOf(window->name()),
                  (QStringList{"Play Read", "Speak The date today is: Date; And the time now is: Time.", "Play Read",
                               "Speak The date today is: " + dateText(clock.now().date()) +
                                   "; And the time now is: " + now + "."}));
    }
}

TEST_F(MainWindowsTest, ExplanationsMoveMerlinThenGestureAndSpeak)
{
    for (MainFormBase* window : mainWindows()) {
        window->show();
        // The tick fills the captions first, as they are quoted in the spoken lines.
        window->Timer1_Timer();
        agents.clear();
        window->Label5_Click();
        window->Label7_Click();
        EXPECT_EQ(agents.linesOf(window->name()),
                  (QStringList{"MoveTo 125 165", "Play GestureLeft",
                               "Speak This window displays todays date! It says today the date is: " + window->Label5().caption(),
                               "MoveTo 125 225", "Play GestureLeft",
                               "Speak This window displays todays Time! At the moment, the clock reads: " + window->Label7().caption()}));
    }
}

TEST_F(MainWindowsTest, AboutEntrySpeaksThenShowsAboutAndStaysVisible)
{
    for (MainFormBase* window : mainWindows()) {
        window->show();
        agents.clear();
        // The two windows spell this item's name differently, so each is asked for its own.
        window->menuItem(window == &forms.main() ? "mnuAbout" : "mnuabout").trigger();
        // Compares the whole log, not one window's lines, so a word from the About window would
        // fail too.
        EXPECT_EQ(agents.log(), QStringList{window->name() + ": Speak Here you will learn about Vellori and Me!"});
        EXPECT_TRUE(forms.about().isVisible());
        EXPECT_TRUE(window->isVisible());
        // Closed again so that the next round proves its own showing.
        forms.about().unload();
    }
    EXPECT_EQ(forms.about().lblVersion().caption(), "Version 1.1.1");
}

TEST_F(MainWindowsTest, MainAlrmAttachesWithoutAGreeting)
{
    forms.mainAlrm().show();
    // The whole log is compared, so a greeting after Show would appear as an extra line.
    EXPECT_EQ(agents.log(), (QStringList{"Main_alrm: Load Merlin Merlin.acs", "Main_alrm: Item Merlin",
                                         "Main_alrm: MoveTo 55 175 200", "Main_alrm: Show"}));
    EXPECT_EQ(forms.mainAlrm().Command1().text(), "Modify &Alarm");
}

TEST_F(MainWindowsTest, AlarmEntryOfMainHidesAndDisablesIt)
{
    forms.main().show();
    forms.main().Command1().click();
    EXPECT_TRUE(forms.alarm().isVisible());
    EXPECT_FALSE(forms.main().isVisible());
    EXPECT_FALSE(forms.main().isEnabled());
}

TEST_F(MainWindowsTest, ModifyAlarmSpeaksHidesAndResetsTheAlarmButtons)
{
    forms.mainAlrm().show();
    // Puts the three buttons into the opposite of the expected state; otherwise the checks below
    // could pass on their initial values.
    forms.alarm().Command1().setEnabled(false);
    forms.alarm().Command2().setEnabled(true);
    forms.alarm().Command3().setEnabled(true);
    agents.clear();
    forms.mainAlrm().Command1().click();
    // The two blanks after Speak are intended: the spoken text itself begins with one.
    EXPECT_EQ(agents.log().first(), "Main_alrm: Speak  Modifying Alarm Settings!");
    EXPECT_FALSE(forms.mainAlrm().isVisible());
    // Unlike Main in the test above, Main_alrm is hidden but stays enabled.
    EXPECT_TRUE(forms.mainAlrm().isEnabled());
    EXPECT_TRUE(forms.alarm().isVisible());
    EXPECT_TRUE(forms.alarm().Command1().isEnabled());
    EXPECT_FALSE(forms.alarm().Command2().isEnabled());
    EXPECT_FALSE(forms.alarm().Command3().isEnabled());
}

TEST_F(MainWindowsTest, NavigationHidesTheMainWindowExceptForTestAndAbout)
{
    const std::pair<const char*, bool> entries[] = {
        {"mnuRemind", false}, {"mnuTest", true}, {"mnuMedia", false}, {"mnuHlp", false}, {"mnuNote", false}};
    for (const auto& [item, staysVisible] : entries) {
        // Shown again in each round, since most entries hide it.
        forms.main().show();
        forms.main().menuItem(item).trigger();
        EXPECT_EQ(forms.main().isVisible(), staysVisible) << item;
    }
}

TEST_F(MainWindowsTest, ExitFromMainUnloadsInOrderAndLeavesHelperAndAboutRunning)
{
    loadAll();
    recordUnloads();
    forms.main().mnuExit_Click();
    // Main_alrm's unload runs its own close list. With Alarm, Agnt_test, Intro and Media already
    // gone, that leaves Note, Main and Remind, and this is why they follow it here.
    EXPECT_EQ(unloadOrder, (QStringList{"Alarm", "Agnt_test", "Intro", "Media", "Main_alrm", "Note", "Main", "Remind"}));
    EXPECT_TRUE(exits.statuses.empty());
    forms.helper().Timer1_Timer();  // the notice closes itself and brings Main_alrm back
    EXPECT_TRUE(forms.mainAlrm().isLoaded());
}

TEST_F(MainWindowsTest, ExitFromMainAlrmRunsMainsCloseListToo)
{
    loadAll();
    recordUnloads();
    forms.mainAlrm().mnuExit_Click();
    // Main's close list is Note, Alarm, Agnt_test, Intro, Media, Remind. Four of these are already
    // unloaded and are not entered twice, so Main is followed by Note and Remind, and Main_alrm
    // comes last.
    EXPECT_EQ(unloadOrder, (QStringList{"Alarm", "Agnt_test", "Intro", "Media", "Main", "Note", "Remind", "Main_alrm"}));
    EXPECT_TRUE(exits.statuses.empty());  // Helper and frmAbout are still open
    forms.about().unload();
    // Helper is still loaded, so closing About does not yet end the program.
    EXPECT_TRUE(exits.statuses.empty());
    forms.helper().unload();  // Helper's own unload shows Main_alrm again
    EXPECT_TRUE(forms.mainAlrm().isLoaded());
}

TEST_F(MainWindowsTest, CloseListsUnloadInTheirOrders)
{
    loadAll();
    recordUnloads();
    forms.main().unload();
    EXPECT_EQ(unloadOrder, (QStringList{"Main", "Note", "Alarm", "Agnt_test", "Intro", "Media", "Remind"}));
    EXPECT_TRUE(forms.mainAlrm().isLoaded());  // the program goes on in Main_alrm

    // Brings back the forms that the first close list unloaded, so the second starts from a full
    // set.
    loadAll();
    // Clearing is enough; calling recordUnloads() again would connect a second time.
    unloadOrder.clear();
    forms.mainAlrm().unload();
    // Compared with Main's list, Agnt_test and Alarm change places, and Main itself is unloaded
    // too.
    EXPECT_EQ(unloadOrder, (QStringList{"Main_alrm", "Note", "Agnt_test", "Alarm", "Intro", "Media", "Main", "Remind"}));
}

TEST_F(MainWindowsTest, ExitBeforeAnythingElseEndsTheProgram)
{
    forms.main().show();
    forms.main().menuItem("mnuExit").trigger();
    // Comparing the whole list also checks that the exit is requested once, with status 0.
    EXPECT_EQ(exits.statuses, std::vector<int>{0});
}

TEST_F(MainWindowsTest, TheLastOfHelperOrAboutEndsTheProgramWhenItCloses)
{
    forms.main().show();
    forms.about().show();
    forms.main().mnuExit_Click();
    // About is still open, so the exit waits for it.
    EXPECT_TRUE(exits.statuses.empty());
    forms.about().cmdOK().click();
    EXPECT_EQ(exits.statuses, std::vector<int>{0});
}

TEST_F(MainWindowsTest, TheClockTicksOnItsOwnWhileTheWindowIsHidden)
{
    forms.mainAlrm().load();  // loaded hidden, as a returning window may leave it
    ASSERT_FALSE(forms.mainAlrm().isVisible());
    // Here the real timer must fire. Three seconds leave room for a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return forms.mainAlrm().Label7().caption() != "Time"; }, 3000));
    EXPECT_EQ(forms.mainAlrm().Label7().caption(), clockText(clock.now().time()));
}

TEST_F(MainWindowsTest, UnloadLetsGoOfTheCharacterAtOnceNotWhenTheWidgetsGo)
{
    forms.mainAlrm().show();
    for (Form* form : std::vector<Form*>{&forms.intro(), &forms.main(), &forms.note()}) {
        form->show();
        // The form must hold the character first, or its absence after the unload would mean
        // nothing.
        ASSERT_TRUE(agents.holders().contains(form->name()));
        // Qt carries out deferred deletions when control returns to the event loop. None runs
        // between this line and the check, so the character must be released by unload() itself.
        form->unload();  // no deferred deletion has run yet
        EXPECT_EQ(agents.holders(), QStringList{"Main_alrm"}) << form->name().toStdString();
    }
}

// Main stays on screen behind the character test, and so behind whatever follows it.
TEST_F(MainWindowsTest, LaterStartBringsForwardTheWindowLastUsedNotAMainLeftBehind)
{
    // Activation is a request to the window system, so the helper waits up to ten seconds for it.
    // The test needs it because the window last used is what decides who comes forward.
    auto activate = [](Form& form) {
        form.window().activateWindow();
        return QTest::qWaitForWindowActive(&form.window(), 10000);
    };
    forms.main().show();
    ASSERT_TRUE(activate(forms.main()));
    forms.main().mnuTest_Click();
    ASSERT_TRUE(activate(forms.agntTest()));
    forms.agntTest().unload();  // its close box: Main_alrm comes
    // Makes sure the case is the intended one: Main is still visible in the background and could
    // be picked by mistake.
    ASSERT_TRUE(forms.main().isVisible());
    ASSERT_TRUE(activate(forms.mainAlrm()));
    forms.mainAlrm().mnuMedia_Click();
    ASSERT_TRUE(activate(forms.media()));
    agents.clear();
    forms.comeForward();
    EXPECT_EQ(agents.linesOf("Media"), QStringList{"Speak I am already here!"});
    // Being visible is not enough: Main is on screen but was not used last, so it stays silent.
    EXPECT_TRUE(agents.linesOf("Main").isEmpty());
}

TEST_F(MainWindowsTest, LaterStartBringsForwardTheWindowInUse)
{
    forms.mainAlrm().show();
    // Leaves Main_alrm loaded but hidden, so the choice must fall on the window the user sees.
    forms.mainAlrm().hide();
    forms.remind().show();  // the user is setting the reminder
    agents.clear();
    forms.comeForward();
    EXPECT_EQ(agents.linesOf("Remind"), QStringList{"Speak I am already here!"});
    EXPECT_TRUE(agents.linesOf("Main_alrm").isEmpty());

    // Remind is still open, yet Main_alrm was shown last and now answers.
    forms.mainAlrm().show();
    agents.clear();
    forms.comeForward();
    EXPECT_EQ(agents.linesOf("Main_alrm"), QStringList{"Speak I am already here!"});
}
