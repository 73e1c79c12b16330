// SPDX-License-Identifier: GPL-3.0-or-later
// The help notice: spoken on load, closed by its timer or a click on its text only.

#include <QImage>
#include <QTest>
#include <QFontInfo>
#include <iostream>
#include <QTimer>

#include "WindowFixture.h"
#include "app/BlankKeepingPainter.h"
#include "app/Design.h"
#include "app/Label.h"
#include "windows/Helper.h"
#include "windows/Main.h"
#include "windows/Main_alrm.h"

namespace vellori::testing {
namespace {

// The expected speech is compared character by character, so the trailing blanks belong to it.
const QString helpSpeech = QStringLiteral(
    "For Help on Vellori, please go to the Program Menu. It is located in your Start Menu; Click on the icon "
    "named VLR Help. Hope you have a trouble-free usage of Vellori. The Author!       ");

// Holds one reference to the form for the whole test. The form object stays usable after its
// window is unloaded, which is why tests can ask isLoaded() afterwards.
class HelperWindow : public WindowFixture {
protected:
    Helper& helper = forms.helper();

    // The result of findChild is dereferenced unchecked, so the name must be that of an existing
    // Label.
    Label& label(const char* name) { return *helper.window().client().findChild<Label*>(name); }

    // Opened from Main, as the user would.
    void openFromMain()
    {
        // Main has to be on screen first, or finding it hidden afterwards would prove nothing.
        forms.main().show();
        forms.main().menuItem("mnuHlp").trigger();
    }
};

TEST_F(HelperWindow, OpensWithoutATitleBarAndSpeaksTheHelp)
{
    openFromMain();
    // linesOf picks one window's entries from the shared log and drops the name prefix, so what
    // Main said on showing does not disturb the comparison.
    EXPECT_EQ(agents.linesOf("Helper"), (QStringList{"Load Merlin Merlin.acs", "Item Merlin", "MoveTo 55 175 250", "Show",
                                                     "Speak " + helpSpeech}));
    EXPECT_TRUE(helper.isVisible());
    EXPECT_FALSE(forms.main().isVisible());
    EXPECT_TRUE(helper.window().windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(helper.Timer1().interval(), 15000);
    EXPECT_TRUE(helper.Timer1().isActive());
}

TEST_F(HelperWindow, NoticeTextAndHeadingsLieAsDesigned)
{
    const QString notice = label("Label1").caption();
    // The lengths of the blank runs are part of the design: they move the following words past the
    // places where the headings lie, as the next two tests check.
    EXPECT_EQ(notice, "For Help on Vellori, please go to the Program Menu in your Start Menu and click on the icon named "
                      "VLR Help." + QString(155, ' ') + "Hope you have a trouble-free usage of" + QString(23, ' ') +
                      "Vellori(r)." + QString(38, ' '));
    EXPECT_EQ(label("Label1").geometry(), (Twips{23, 0, 4095, 1455}.toPixels()));
    EXPECT_TRUE(label("Label1").wordWrap());
    EXPECT_EQ(label("Label2").caption(), "VLR HELP");
    EXPECT_EQ(label("Label3").caption(), "The Author");
    // Front to back: the two headings, then the notice they lie on.
    const QObjectList& stack = helper.window().client().children();
    // Qt paints later children over earlier ones, so a higher index means further to the front.
    EXPECT_GT(stack.indexOf(&label("Label3")), stack.indexOf(&label("Label2")));
    EXPECT_GT(stack.indexOf(&label("Label2")), stack.indexOf(&label("Label1")));
}

TEST_F(HelperWindow, BlanksInTheNoticeKeepItsTextClearOfTheHeadings)
{
    // In the program's own default face, as the program sets it at start.
    const QFont before = QApplication::font();
    // The substitutes are installed before the default font is applied, and both come before the
    // drawing, because the line breaks depend on the font's widths.
    installFontSubstitutes();
    applyDefaultFont();
    Label& notice = label("Label1");
    const QColor paper = notice.palette().color(QPalette::Window);
    // Counts the pixels in an area of the notice, in its own coordinates, that differ from its
    // background. Grabbing the notice draws it without its sibling labels, so the headings' own
    // letters are not counted.
    const auto inkWithin = [&](const QRect& area) {
        const QImage image = notice.grab().toImage();
        int ink = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ink += image.rect().contains(x, y) && image.pixelColor(x, y) != paper;
        return ink;
    };
    // Guards the zero counts below: a notice that drew nothing would pass them as well.
    EXPECT_GT(inkWithin(notice.rect()), 0);
    for (const char* heading : {"Label2", "Label3"}) {
        // Moves the heading from the window's coordinates to the notice's: with the notice at x 1,
        // a heading at x 100 lies at 99 within it.
        const QRect under = label(heading).geometry().translated(-notice.pos());
        EXPECT_EQ(inkWithin(under), 0) << heading;
    }
    // The font is application-wide and would otherwise carry over into later tests.
    QApplication::setFont(before);
}

TEST_F(HelperWindow, EachSentenceOfTheNoticeStartsItsOwnLine)
{
    const QFont before = QApplication::font();
    installFontSubstitutes();
    applyDefaultFont();
    Label& notice = label("Label1");
    // Wraps the caption at the width the label has for text, giving the lines as strings instead
    // of pixels.
    const QStringList lines =
        wrapKeepingBlanks(notice.caption(), notice.fontMetrics(), notice.contentsRect().width());
    QStringList phrases;
    for (const QString& line : lines)
        phrases << line.simplified();
    const bool together = std::any_of(phrases.begin(), phrases.end(), [](const QString& phrase) {
        // The sentence must begin a line and stay unbroken this far; if it started in mid-line or
        // wrapped earlier, no phrase would match.
        return phrase.startsWith("Hope you have a trouble-free usage of");
    });
    EXPECT_TRUE(together) << phrases.join(" | ").toStdString();
    EXPECT_TRUE(phrases.first().startsWith("For Help on Vellori,"));
    QApplication::setFont(before);
}

TEST_F(HelperWindow, ItsTimerClosesItAndFocusesMainAlrmWhileMainStaysHidden)
{
    openFromMain();
    // Calls the timer's handler directly instead of waiting out the 15 seconds.
    helper.Timer1_Timer();
    EXPECT_FALSE(helper.isLoaded());
    EXPECT_TRUE(forms.mainAlrm().isVisible());
    EXPECT_FALSE(forms.main().isVisible());
}

TEST_F(HelperWindow, OnlyAClickOnTheNoticeItselfClosesIt)
{
    openFromMain();
    // A click without a position lands in the middle of the label. It is sent straight to that
    // widget, so it tests the heading itself.
    QTest::mouseClick(&label("Label2"), Qt::LeftButton);
    QTest::mouseClick(&label("Label3"), Qt::LeftButton);
    EXPECT_TRUE(helper.isLoaded());
    // During the help speech, on a free part of the notice.
    QTest::mouseClick(&label("Label1"), Qt::LeftButton, {}, QPoint(5, 80));
    EXPECT_FALSE(helper.isLoaded());
    EXPECT_TRUE(forms.mainAlrm().isVisible());
}

TEST_F(HelperWindow, OpeningItAgainNeitherRestartsTheTimerNorSpeaks)
{
    openFromMain();
    forms.mainAlrm().show();
    // Lets the timer run down a little. After 30 ms some 14970 of 15000 ms remain, so a restart
    // would show as a larger value below.
    QTest::qWait(30);
    const int remainingBefore = helper.Timer1().remainingTime();
    agents.clear();
    forms.mainAlrm().menuItem("mnuHlp").trigger();
    EXPECT_TRUE(agents.linesOf("Helper").isEmpty());
    // A restarted timer would have its whole interval ahead of it again.
    EXPECT_LE(helper.Timer1().remainingTime(), remainingBefore);
    EXPECT_TRUE(helper.isVisible());
    EXPECT_FALSE(forms.mainAlrm().isVisible());
}

TEST_F(HelperWindow, AnUnloadFromOutsideStillShowsMainAlrm)
{
    // Shown directly and unloaded without timer or click, so the return to Main_alrm has to come
    // from the unload itself.
    helper.show();
    helper.unload();
    EXPECT_TRUE(forms.mainAlrm().isVisible());
}

} // namespace
} // namespace vellori::testing
