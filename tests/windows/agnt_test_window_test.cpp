// SPDX-License-Identifier: GPL-3.0-or-later
// The character test window: its layout, the test of the typed text, and its way back.

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "WindowFixture.h"
#include "app/Design.h"
#include "app/Label.h"
#include "app/TextBox.h"
#include "windows/Agnt_test.h"
#include "windows/Main.h"
#include "windows/Main_alrm.h"

namespace vellori::testing {
namespace {

// Exercises the window where a user types text for the character to speak. The tests fill Text1,
// press Command1 and compare the requests logged under the name Agnt_test with an exact list.
// Showing the window already logs requests, so tests interested in a later action clear the log
// just before it. The last test follows the window from Main's menu to its closing, where control
// passes to Main_alrm.
class AgntTestWindow : public WindowFixture {
protected:
    Agnt_test& test = forms.agntTest();

    // Finds a child by object name and gives null for an unknown one, so the names used here must
    // be the ones the window sets.
    QWidget* control(const char* name) { return test.window().client().findChild<QWidget*>(name); }
};

TEST_F(AgntTestWindow, OpensEmptyWithTheFieldFocusedAndAttachesOnly)
{
    test.show();
    // linesOf keeps one window's requests and drops the "Agnt_test: " prefix that the full log
    // carries.
    EXPECT_EQ(agents.linesOf("Agnt_test"),
              (QStringList{"Load Merlin Merlin.acs", "Item Merlin", "MoveTo 55 175 250", "Show"}));
    EXPECT_EQ(test.Text1().toPlainText(), "");
    EXPECT_EQ(test.window().focusWidget(), &test.Text1());
    EXPECT_EQ(test.window().windowTitle(), "Test Merlin");
    EXPECT_EQ(test.window().client().size(), QSize(312, 213));
    EXPECT_EQ(test.Command1().text(), "&Test");
    EXPECT_EQ(test.Text1().verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(test.Text1().geometry(), (Twips{720, 1320, 3255, 1335}.toPixels()));
    EXPECT_EQ(test.Command1().geometry(), (Twips{2400, 2760, 1455, 375}.toPixels()));
    // Text1 then Command1 in the tab order, though Command1 lies in front; Tab inserts nothing.
    QTest::keyClick(&test.Text1(), Qt::Key_Tab);
    EXPECT_EQ(test.window().focusWidget(), &test.Command1());
    EXPECT_EQ(test.Text1().toPlainText(), "");
    auto* heading = static_cast<Label*>(control("Label6"));
    EXPECT_EQ(heading->caption(), "Merlin");
    EXPECT_EQ(heading->palette().color(QPalette::Window), QColor(0, 0, 0xFF));
    EXPECT_EQ(heading->palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_TRUE(heading->font().bold() && heading->font().italic());
    // The heading lies in front of the blue band it sits on.
    const QObjectList& stack = test.window().client().children();
    // Qt keeps sibling widgets in stacking order in children(), so a higher index lies further in
    // front.
    EXPECT_GT(stack.indexOf(heading), stack.indexOf(control("Label4")));
}

struct TestCase {
    const char* name;
    QString typed;
    QStringList requests;
};

// Lets GoogleTest name the failing case instead of dumping the struct's bytes.
void PrintTo(const TestCase& testCase, std::ostream* out) { *out << testCase.name; }

class TestButton : public AgntTestWindow, public ::testing::WithParamInterface<TestCase> {};

TEST_P(TestButton, ReadsTheTextWholeOrDeclinesAnEmptyField)
{
    test.show();
    test.Text1().setPlainText(GetParam().typed);
    // Drops the requests made by show(), leaving only those of the click.
    agents.clear();
    test.Command1().click();
    EXPECT_EQ(agents.linesOf("Agnt_test"), GetParam().requests);
    // typedText is compared rather than toPlainText because the latter turns no-break spaces into
    // ordinary ones, which would fail the no_break_space_kept case.
    EXPECT_EQ(typedText(test.Text1()), GetParam().typed);  // left as it was
}

// Only a truly empty field is declined. Three blanks count as text, so the request is "Speak "
// followed by those three, four spaces in all. Line breaks, outer blanks and markup must reach the
// character unaltered.
INSTANTIATE_TEST_SUITE_P(
    Cases, TestButton,
    ::testing::Values(
        TestCase{"empty", "", {"Play Decline", "Speak Please type something in the given field!"}},
        TestCase{"blanks_only", "   ", {"Play Read", "Speak    "}},
        TestCase{"a_word", "Hello", {"Play Read", "Speak Hello"}},
        TestCase{"several_lines", "One\nTwo\n\n Three ", {"Play Read", "Speak One\nTwo\n\n Three "}},
        TestCase{"no_break_space_kept", QString("a") + QChar::Nbsp + "b", {"Play Read", QString("Speak a") + QChar::Nbsp + "b"}},
        TestCase{"markup_stays_text", "<b>hi</b> &amp;", {"Play Read", "Speak <b>hi</b> &amp;"}}));

TEST_F(AgntTestWindow, EnterInTheFieldStartsANewLineAndNeverTests)
{
    test.show();
    test.Text1().setFocus();
    agents.clear();
    QTest::keyClicks(&test.Text1(), "Hi");
    QTest::keyClick(&test.Text1(), Qt::Key_Return);
    QTest::keyClicks(&test.Text1(), "there");
    // Neither the letters nor Return may make a request; the two lines are spoken only once the
    // handler runs.
    EXPECT_TRUE(agents.log().isEmpty());
    test.Command1_Click();
    EXPECT_EQ(agents.linesOf("Agnt_test"), (QStringList{"Play Read", "Speak Hi\nthere"}));
}

TEST_F(AgntTestWindow, QuickClicksQueueEveryRequestAndKeepTheFocus)
{
    test.show();
    test.Text1().setPlainText("Hi");
    agents.clear();
    for (int click = 0; click < 3; ++click)
        test.Command1().click();
    // Three clicks give three Play and Speak pairs in order; none is merged or dropped while an
    // earlier one is pending.
    EXPECT_EQ(agents.linesOf("Agnt_test"),
              (QStringList{"Play Read", "Speak Hi", "Play Read", "Speak Hi", "Play Read", "Speak Hi"}));
    EXPECT_EQ(test.window().focusWidget(), &test.Text1());
}

TEST_F(AgntTestWindow, ClosingReleasesThenShowsMainAlrmAndReopeningStartsAfresh)
{
    forms.main().show();
    forms.main().menuItem("mnuTest").trigger();
    test.Text1().setPlainText("kept until closed");
    agents.clear();
    test.window().close();  // the close box
    EXPECT_FALSE(test.isLoaded());
    // The full log is used here because the order across two windows matters: the character is
    // released by this window before Main_alrm loads it.
    EXPECT_EQ(agents.log().mid(0, 2), (QStringList{"Agnt_test: Unload Merlin", "Main_alrm: Load Merlin Merlin.acs"}));
    EXPECT_TRUE(forms.mainAlrm().isVisible());
    EXPECT_TRUE(forms.main().isVisible());  // the test entry never hid it
    settle();

    agents.clear();
    // Showing the form after its unload builds it anew, so the typed text is gone and the
    // character is attached again.
    test.show();
    EXPECT_EQ(test.Text1().toPlainText(), "");
    EXPECT_EQ(agents.linesOf("Agnt_test"),
              (QStringList{"Load Merlin Merlin.acs", "Item Merlin", "MoveTo 55 175 250", "Show"}));
}

} // namespace
} // namespace vellori::testing
