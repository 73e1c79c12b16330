// SPDX-License-Identifier: GPL-3.0-or-later
// The author's note: its fixed texts, the note speech, and the way back to Main_alrm.

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "WindowFixture.h"
#include "app/Design.h"
#include "app/Label.h"
#include "windows/Intro.h"
#include "windows/Main.h"
#include "windows/Main_alrm.h"
#include "windows/Note.h"

namespace vellori::testing {
namespace {

// These tests check the note window's layout and texts, the single speech that its Read button
// sends to Merlin, and how it opens and closes among the other windows. The speech is built from
// what the two text boxes show, with line breaks removed and the mail address in spoken form, so
// the displayed and spoken texts have to stay in step. The fixture's speech() clears Merlin's log,
// clicks Read and returns the one spoken text without its "Speak " prefix.
class NoteWindow : public WindowFixture {
protected:
    Note& note = forms.note();

    QString speech()
    {
        agents.clear();
        note.Command2().click();
        const QStringList lines = agents.linesOf("Note");
        EXPECT_EQ(lines.size(), 1);
        // value(0) gives an empty string when nothing was logged, so a missing speech fails the
        // checks instead of indexing an empty list.
        EXPECT_TRUE(lines.value(0).startsWith("Speak "));
        return lines.value(0).mid(QStringLiteral("Speak ").size());
    }
};

TEST_F(NoteWindow, OpensWithoutATitleBarWithTheNoteFocusedAndAttachesOnly)
{
    note.show();
    // The list ends with Show: opening the note moves Merlin into place but makes him say nothing
    // until Read is clicked.
    EXPECT_EQ(agents.linesOf("Note"), (QStringList{"Load Merlin Merlin.acs", "Item Merlin", "MoveTo 55 175 250", "Show"}));
    EXPECT_TRUE(note.window().windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(note.window().focusWidget(), &note.Text1());
    // Tab order Text1, Text2, Command1 ("&Close"), Command2 ("&Read").
    for (QWidget* next : std::initializer_list<QWidget*>{&note.Text2(), &note.Command1(), &note.Command2()}) {
        // Tab is sent to whichever control has the focus, so each round starts where the last one
        // ended. The first round also proves that Tab leaves the text box instead of being typed
        // into it.
        QTest::keyClick(note.window().focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(note.window().focusWidget(), next) << next->objectName().toStdString();
    }
    EXPECT_EQ(note.Command1().text(), "&Close");
    EXPECT_EQ(note.Command2().text(), "&Read");
    EXPECT_EQ(note.Text2().geometry(), (Twips{720, 2640, 3375, 405}.toPixels()));
    EXPECT_EQ(note.Text2().palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xFF));
    EXPECT_EQ(note.Text2().palette().color(QPalette::Text), QColor(0, 0, 0xC0));
    // The signature lies in front of the lower part of the note.
    const QObjectList& stack = note.window().client().children();
    // Among siblings a later child is drawn over an earlier one, so the greater index is the one
    // in front.
    EXPECT_GT(stack.indexOf(&note.Text2()), stack.indexOf(&note.Text1()));
    for (QPlainTextEdit* text : {&note.Text1(), &note.Text2()})
        EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(NoteWindow, TextsAreTwelveLinesAndASignatureWithTheSplashContact)
{
    const QStringList lines = note.Text1().toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 13);  // twelve lines, each ended by a line break
    EXPECT_EQ(lines.last(), "");
    // Exactly three blanks of indent: the second half rules out a fourth.
    EXPECT_TRUE(lines.first().startsWith("   ") && !lines.first().startsWith("    "));
    EXPECT_TRUE(note.Text1().toPlainText().contains("version, 1.01.01,"));

    const QStringList signature = note.Text2().toPlainText().split('\n');
    ASSERT_EQ(signature.size(), 3);
    EXPECT_TRUE(signature[1].startsWith("Mail: "));
    // Six is the length of "Mail: ". The address left over must appear in the note as well and
    // equal the splash's Label5, so a change to it has to be made in all three places.
    const QString address = signature[1].mid(6);
    EXPECT_TRUE(note.Text1().toPlainText().contains(address));
    auto* splashContact = forms.intro().window().client().findChild<Label*>("Label5");
    EXPECT_EQ(address, splashContact->caption());
}

TEST_F(NoteWindow, TextsCanBeSelectedButNotChanged)
{
    note.show();
    const QString before = note.Text1().toPlainText();
    note.Text1().setFocus();
    QTest::keyClicks(&note.Text1(), "typed");
    QTest::keyClick(&note.Text1(), Qt::Key_Backspace);
    QTest::keyClick(&note.Text1(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(note.Text1().toPlainText(), before);
    // Only the lengths are compared, because selectedText() returns a paragraph separator where
    // toPlainText() has a line break. Each is one character, so a full selection has the same
    // size.
    EXPECT_EQ(note.Text1().textCursor().selectedText().size(), before.size());
    EXPECT_TRUE(note.Text2().isReadOnly());
}

TEST_F(NoteWindow, ReadSpeaksTheNoteInThreePartsWithTheAddressSpoken)
{
    note.show();
    const QString signatureName = note.Text2().toPlainText().section('\n', 0, 0);
    const QString spokenAddress = QStringLiteral("vellori at users dot example dot org");
    const QString text = speech();
    EXPECT_TRUE(text.startsWith(' '));
    const QString ending = " " + signatureName + " - The Author.  Email - " + spokenAddress;
    // An ASSERT, because the next line cuts off ending.size() characters and would leave a
    // meaningless message if the ending were different.
    ASSERT_TRUE(text.endsWith(ending)) << text.toStdString();
    const QString message = text.chopped(ending.size());
    EXPECT_TRUE(message.endsWith('!'));
    EXPECT_TRUE(message.contains(spokenAddress));
    // The written address must not slip through in either part; both the message and the ending
    // use the "at" and "dot" form.
    EXPECT_FALSE(text.contains('@'));
    // The box shows the note in lines, but the speech has to run on without breaks.
    EXPECT_FALSE(message.contains('\n') || message.contains('\r'));
}

TEST_F(NoteWindow, EachReadQueuesTheWholeSpeechAgain)
{
    note.show();
    agents.clear();
    note.Command2().click();
    note.Command2().click();
    const QStringList lines = agents.linesOf("Note");
    ASSERT_EQ(lines.size(), 2);
    // A second click neither cancels nor shortens the first speech; it adds an identical line.
    EXPECT_EQ(lines[0], lines[1]);
}

TEST_F(NoteWindow, CloseUnloadsAndShowsMainAlrmWhileMainStaysHidden)
{
    forms.main().show();
    forms.main().menuItem("mnuNote").trigger();
    EXPECT_TRUE(note.isVisible());
    EXPECT_FALSE(forms.main().isVisible());
    note.Command1().click();
    // There is no settle() before this check, so the unload has to be complete when the click
    // returns.
    EXPECT_FALSE(note.isLoaded());
    EXPECT_TRUE(forms.mainAlrm().isVisible());
    // The note was opened from Main, yet closing it leads to Main_alrm and leaves Main hidden.
    EXPECT_FALSE(forms.main().isVisible());
}

TEST_F(NoteWindow, OpeningItAgainOnlyBringsItToTheFront)
{
    note.show();
    // The cursor serves as a marker: a newly made window would have it at the start of the text.
    note.Text1().moveCursor(QTextCursor::End);
    agents.clear();
    forms.mainAlrm().menuItem("mnuNote").trigger();
    EXPECT_TRUE(agents.linesOf("Note").isEmpty());
    EXPECT_TRUE(note.Text1().textCursor().atEnd());  // the same window, not a fresh one
}

} // namespace
} // namespace vellori::testing
