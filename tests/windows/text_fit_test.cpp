// SPDX-License-Identifier: GPL-3.0-or-later
// Texts show whole within their controls with the fonts the program installs: the design's
// faces are replaced by wider ones, so each is measured as drawn.

#include <QAbstractTextDocumentLayout>
#include <map>
#include <QComboBox>
#include <QFontInfo>
#include <QPushButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>

#include "DesktopTheme.h"
#include "WindowFixture.h"
#include "app/Design.h"
#include "app/Label.h"
#include "windows/Agnt_test.h"
#include "windows/Alarm.h"
#include "windows/Intro.h"
#include "windows/Main_alrm.h"
#include "windows/Note.h"
#include "windows/Remind.h"
#include "windows/frmAbout.h"

namespace vellori::testing {
namespace {

// Checks that texts fit their controls with the fonts really in use, which the constructor sets up
// before a test measures anything. Two methods are used: font metrics compared with the room
// inside a label, and grabbed images searched for pixels that reach the edge of a field or button.
// The second also catches what a style's padding or frame cuts off. The searches guard against
// finding nothing, so an empty image or list fails instead of passing.
class TextFit : public WindowFixture {
protected:
    TextFit()
    {
        installFontSubstitutes();
        applyDefaultFont();
        applyDesktopFont();
    }

    // Finds a label by its object name in the form's client area. The result is dereferenced at
    // once, so the name must be exactly that of an existing Label.
    Label& label(Form& form, const char* name)
    {
        return *form.window().client().findChild<Label*>(QString::fromLatin1(name));
    }
    // Measures the text as one unwrapped line in the widget's current font, so call it after
    // anything that may change that font.
    static int widthOf(const QWidget& widget, const QString& text)
    {
        return widget.fontMetrics().horizontalAdvance(text);
    }
};

TEST_F(TextFit, RunsUnderTheDesktopThemeItWasGiven)
{
    if (!underDesktopTheme())
        GTEST_SKIP() << "runs under the built-in theme";
    // Its configuration sets dark colours; without the theme the palette stays light.
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 100)
        << "the desktop theme " << qgetenv("VELLORI_TEST_DESKTOP_THEME").constData()
        << " did not load (is it installed? scripts/install-deps.sh test)";
    // An unset or non-numeric variable reads as 0, which leaves out the check of the size.
    if (const int points = qEnvironmentVariableIntValue("VELLORI_TEST_DESKTOP_FONT_POINTS"))
        EXPECT_EQ(QApplication::font().pointSize(), points);
}

// The title is put together from several labels, so their single widths prove nothing about the
// gaps between them. The test grabs the window and looks for blank columns along the title's line.
TEST_F(TextFit, TheSplashTitleReadsAsOneWordWithItsMark)
{
    Intro& intro = forms.intro();
    intro.show();
    const QImage image = intro.window().client().grab().toImage();
    // Compared exactly, so even a faint smoothed edge of a letter counts as ink.
    const QColor white(Qt::white);
    // Columns with ink along the title's line, from the name's start to the mark's end.
    const int top = label(intro, "Label1").y();
    const int bottom = top + label(intro, "Label1").height();
    std::vector<int> inked;
    for (int x = label(intro, "Label1").x(); x < image.width(); ++x)
        for (int y = top; y < bottom; ++y)
            if (image.pixelColor(x, y) != white) {
                inked.push_back(x);
                // One inked pixel is enough, so each column is entered once and the list stays in
                // ascending order.
                break;
            }
    // Without ink the loop below would leave the gap at 0 and the test would pass.
    ASSERT_FALSE(inked.empty());
    int widestGap = 0;
    // Counts the blank columns between inked neighbours: 40 and 47 leave 6, which is allowed,
    // while 40 and 48 leave 7 and fail.
    for (size_t i = 1; i < inked.size(); ++i)
        widestGap = std::max(widestGap, inked[i] - inked[i - 1] - 1);
    EXPECT_LE(widestGap, 6) << "a gap inside \"Vellori (R)\"";
    const Label& mark = label(intro, "Label6");
    EXPECT_LE(mark.x() + mark.width(), image.width());
    // Measured from the end of the drawn letters and not from the label's edge, because the label
    // may be wider than its text.
    EXPECT_LE(mark.x() - (label(intro, "Label3").x() + widthOf(label(intro, "Label3"), "lori")), 6);
}

TEST_F(TextFit, FixedLabelsShowTheirWholeCaptionOnOneLine)
{
    Label& address = label(forms.intro(), "Label5");
    EXPECT_LE(widthOf(address, address.caption()), address.contentsRect().width());
    Label& indicator = forms.mainAlrm().Label8();
    // The times have two-digit hours, the longest form a time takes in this label.
    for (const QString& caption : {QStringLiteral("Alarm Not Set"), QStringLiteral("12:59:59 PM"), QStringLiteral("10:00:00 AM")}) {
        indicator.setCaption(caption);
        // With wrapping on, a caption could break onto a second line that the label does not show.
        EXPECT_FALSE(indicator.wordWrap());
        EXPECT_LE(widthOf(indicator, caption), indicator.contentsRect().width()) << caption.toStdString();
        EXPECT_LE(indicator.fontMetrics().height(), indicator.contentsRect().height());
        // Sets a floor, so that a caption is not made to fit by shrinking it until it cannot be
        // read.
        EXPECT_GE(indicator.font().pixelSize(), 8);
    }
}

// Where something is drawn on a control: the pixels that stand out from their row's
// commonest colour (the face, which a style may shade top to bottom).
QRect drawnBounds(const QImage& image, const QRect& within)
{
    // Starts empty and grows by union with each pixel that stands out, so it stays empty when
    // nothing is drawn.
    QRect bounds;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        std::map<QRgb, int> counts;
        // Counts across the whole width, even outside the searched part, so that the face
        // outweighs the text in the row.
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
        const QColor face(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
        for (int x = within.left(); x <= within.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Adds up the differences of the three channels. On a face of 240, 240, 240 a pixel of
            // 205 each differs by 105 and counts, while 215 each differs by 75 and passes as
            // shading.
            if (std::abs(pixel.red() - face.red()) + std::abs(pixel.green() - face.green()) + std::abs(pixel.blue() - face.blue()) > 90)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// A text cut by its field or its button is drawn up to the edge it is cut at.
void expectDrawnClearOfEdges(QWidget& control, QMargins frame, const std::string& what)
{
    // A focus mark or a text cursor would be taken for drawn text.
    control.clearFocus();
    // One fixed format makes equal colours equal as map keys, whatever format the grab came in.
    const QImage image = control.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect inside = image.rect() - frame;
    const QRect drawn = drawnBounds(image, inside);
    ASSERT_FALSE(drawn.isEmpty()) << what << ": nothing drawn";
    // The comparisons are strict: a pixel in the outermost row or column of the inner area already
    // counts as cut. If the area starts at 0, text starting at 0 fails and at 1 passes.
    EXPECT_TRUE(drawn.left() > inside.left() && drawn.right() < inside.right() && drawn.top() > inside.top() &&
                drawn.bottom() < inside.bottom())
        << what << ": drawn " << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x" << drawn.height()
        << " reaches the edge of " << inside.width() << "x" << inside.height();
}

// The order must match the rows of texts in the test below: hour, minute, second and AM/PM of the
// alarm, then the same of the reminder.
std::vector<QComboBox*> selectorsOf(Forms& forms)
{
    return {&forms.alarm().Combo1(), &forms.alarm().Combo2(), &forms.alarm().Combo3(), &forms.alarm().Combo4(),
            &forms.remind().Combo4(), &forms.remind().Combo5(), &forms.remind().Combo6(), &forms.remind().Combo7()};
}

TEST_F(TextFit, SelectorsShowTheirPlaceholdersAndValuesWhole)
{
    forms.alarm().show();
    forms.remind().show();
    const QStringList values[] = {{"Hour", "Minute(s)", "Second", "AM", "Hr", "Min", "Sec", "AM"},
                                  {"10", "30", "10", "PM", "12", "59", "00", "AM"}};
    for (const QStringList& texts : values) {
        const std::vector<QComboBox*> selectors = selectorsOf(forms);
        for (size_t index = 0; index < selectors.size(); ++index) {
            QComboBox& selector = *selectors[index];
            selector.setEditText(texts[index]);
            // Setting the text leaves the cursor at its end, which can scroll a long text and hide
            // its beginning. From position 0 it is drawn from the start.
            selector.lineEdit()->setCursorPosition(0);
            expectDrawnClearOfEdges(*selector.lineEdit(), {},
                                    selector.objectName().toStdString() + " \"" + texts[index].toStdString() + "\"");
        }
    }
}

TEST_F(TextFit, TheValuesOfATimeShowAtOneSize)
{
    Alarm& alarm = forms.alarm();
    alarm.show();
    alarm.Combo1().setEditText("10");
    alarm.Combo2().setEditText("30");
    alarm.Combo3().setEditText("10");
    // QFontInfo tells the size of the font really used after matching, while QFont holds only what
    // was asked for.
    const int size = QFontInfo(alarm.Combo1().lineEdit()->font()).pixelSize();
    EXPECT_EQ(QFontInfo(alarm.Combo2().lineEdit()->font()).pixelSize(), size) << "the minute";
    EXPECT_EQ(QFontInfo(alarm.Combo3().lineEdit()->font()).pixelSize(), size) << "the second";
    // Back at its placeholder, the minute is smaller only where it must be.
    alarm.Combo2().setEditText("Minute(s)");
    EXPECT_LE(QFontInfo(alarm.Combo2().lineEdit()->font()).pixelSize(), size);
}

TEST_F(TextFit, ButtonCaptionsShowWhole)
{
    std::vector<QPushButton*> buttons;
    for (Form* form : {static_cast<Form*>(&forms.alarm()), static_cast<Form*>(&forms.remind()), static_cast<Form*>(&forms.about()),
                       static_cast<Form*>(&forms.mainAlrm()), static_cast<Form*>(&forms.agntTest()), static_cast<Form*>(&forms.note())}) {
        form->show();
        // Hidden buttons and those without a caption are left out, since the drawing check fails
        // on a control that shows nothing.
        for (QPushButton* button : form->window().client().findChildren<QPushButton*>())
            if (button->isVisibleTo(&form->window()) && !button->text().isEmpty())
                buttons.push_back(button);
    }
    // Keeps the test from passing on an empty or nearly empty list if the search stops finding the
    // buttons.
    ASSERT_GE(buttons.size(), 10u);
    for (QPushButton* button : buttons)
        // The style's frame and bevel; a focus mark is cleared first.
        expectDrawnClearOfEdges(*button, {2, 1, 2, 1}, button->window()->objectName().toStdString() + "." + button->objectName().toStdString());
}

TEST_F(TextFit, BothLinesOfTheNotesSignatureShow)
{
    forms.note().show();
    QPlainTextEdit& signature = forms.note().Text2();
    const QTextBlock secondLine = signature.document()->findBlockByNumber(1);
    // Blocks count from 0, so number 1 is the second line. If it did not exist, its text would be
    // empty and the test would end here.
    ASSERT_TRUE(secondLine.text().startsWith("Mail:"));
    QAbstractTextDocumentLayout& layout = *signature.document()->documentLayout();
    // The bottom of the second line is the margin above plus both line heights: a margin of 4 and
    // two lines of 15 need 34 pixels of viewport.
    const qreal bottom = signature.document()->documentMargin() +
                         layout.blockBoundingRect(signature.document()->firstBlock()).height() +
                         layout.blockBoundingRect(secondLine).height();
    EXPECT_LE(bottom, signature.viewport()->height());
    EXPECT_LE(widthOf(signature, secondLine.text()), signature.viewport()->width());
}

} // namespace
} // namespace vellori::testing
