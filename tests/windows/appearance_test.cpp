// SPDX-License-Identifier: GPL-3.0-or-later
// What the user sees of the controls, measured in the pixels they are drawn with: button
// faces, the File menu's separator, the focus mark, text on fixed colours under a dark
// theme, and the names screen readers find.

#include <map>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "DesktopTheme.h"
#include "WindowFixture.h"
#include "app/Design.h"
#include "app/Label.h"
#include "windows/Agnt_test.h"
#include "windows/Alarm.h"
#include "windows/Main.h"
#include "windows/Main_alrm.h"
#include "windows/Note.h"
#include "windows/Remind.h"

namespace vellori::testing {
namespace {

// Renders the widget and its children off screen, so the result does not depend on what else
// covers the window. RGB32 has no transparency, which lets the helpers below compare pixels with
// opaque colours directly.
QImage drawn(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Counts exact matches, so the blended pixels at the edges of letters do not count. The image must
// have at least one pixel, as the count is divided by its area.
double shareOfColour(const QImage& image, const QColor& colour)
{
    qint64 matching = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            matching += image.pixelColor(x, y) == colour;
    return double(matching) / (image.width() * image.height());
}

// Tallies the pixels by colour and returns the colour with the highest count; on a tie the lowest
// QRgb value wins, since the map is sorted and max_element keeps the first. An empty image would
// leave nothing to dereference.
QColor commonestColour(const QImage& image)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    return QColor(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
}

// How well the most distinct pixel stands out from the background: the text's contrast.
double textContrast(const QImage& image)
{
    // The commonest colour stands for the background, which holds as long as the text covers fewer
    // pixels than the face behind it.
    const QColor back = commonestColour(image);
    // A ratio of 1 is a colour against itself, so a control that draws no text at all ends at 1
    // and fails the readability check.
    double best = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            best = std::max(best, contrastRatio(back, image.pixelColor(x, y)));
    return best;
}

class Appearance : public WindowFixture {};

TEST_F(Appearance, GraphicalButtonsAreFlatInTheirStoredColour)
{
    forms.main().show();
    forms.alarm().show();
    // The stored values keep blue in the high byte and red in the low one: 0x00FF8080 is blue
    // 0xFF, green 0x80, red 0x80, hence QColor(128, 128, 255).
    const std::pair<QPushButton*, QColor> buttons[] = {
        {&forms.main().Command1(), QColor(128, 128, 255)},  // "Set &Alarm", 0x00FF8080
        {&forms.main().Command2(), QColor(192, 192, 255)},
        {&forms.alarm().Command1(), QColor(192, 192, 255)},  // "&Set Alarm", 0x00FFC0C0
    };
    for (const auto& [button, colour] : buttons) {
        // A focused button draws a mark over its face, which would lower the share of the plain
        // colour.
        button->clearFocus();
        // The face need not fill the button: up to 40 percent is left for the caption and the
        // edges.
        EXPECT_GT(shareOfColour(drawn(*button), colour), 0.6) << button->text().toStdString();
    }
}

TEST_F(Appearance, TheFileMenuShowsItsSeparatorAboveExit)
{
    MainFormBase& main = forms.mainAlrm();
    main.show();
    auto* file = main.window().menuBar()->findChild<QMenu*>(QStringLiteral("mnuFile"));
    ASSERT_NE(file, nullptr);
    // The menu is laid out for showing before its geometry is read. popup() returns at once, where
    // exec() would block the test.
    file->popup(main.window().mapToGlobal(QPoint(0, 0)));
    QAction* separator = file->actions().at(0);
    ASSERT_TRUE(separator->isSeparator());
    const QRect separatorPlace = file->actionGeometry(separator);
    const QRect exitPlace = file->actionGeometry(&main.menuItem("mnuExit"));
    EXPECT_GT(separatorPlace.height(), 0);
    // QRect::bottom() is the last row inside the rectangle: a separator at row 0 with height 5
    // ends at row 4, and Exit may start at 5.
    EXPECT_LE(separatorPlace.bottom(), exitPlace.top());
    // An open popup holds the mouse and keyboard, so it is closed before the test ends.
    file->hide();
}

TEST_F(Appearance, TheButtonFocusedAtOpeningShowsItsFocusMark)
{
    Main& main = forms.main();
    main.show();
    // A widget reports focus just while its window is the active one, so showing the window is not
    // enough.
    QApplication::setActiveWindow(&main.window());
    // Activation arrives through the event loop. The wait lets it come, and the assertion stops
    // the test if the drawing would be measured without focus.
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.Command2().hasFocus(); }));
    // The mark runs along the top of the button, clear of its centred caption.
    auto markedPixels = [](QPushButton& button) {
        const QImage image = drawn(button);
        // The face comes from the button's own palette, so the count works for both buttons
        // although their colours differ.
        const QColor face = button.palette().color(QPalette::Button);
        int marked = 0;
        // Scans row 3 and leaves out six pixels at either end, where the button's sides and
        // corners are drawn.
        for (int x = 6; x < image.width() - 6; ++x)
            marked += image.pixelColor(x, 3) != face;
        return marked;
    };
    // On a button 100 pixels wide, 88 are scanned and more than 50 must differ from the face. A
    // few stray pixels therefore do not pass for a mark.
    EXPECT_GT(markedPixels(main.Command2()), main.Command2().width() / 2);
    // The unfocused button is the counter-check: its row is plain, so what was counted above is
    // the mark and not part of the normal edge.
    EXPECT_EQ(markedPixels(main.Command1()), 0);
}

// Puts dark colours in force for the whole application before the test body runs and restores the
// earlier palette afterwards. Under a real desktop theme the constructor sets the font but leaves
// the palette alone.
class DarkTheme : public WindowFixture {
protected:
    // The palette is saved in the initialiser list, before the body can replace it.
    DarkTheme() : saved_(QApplication::palette())
    {
        applyDesktopFont();
        // A desktop theme brings dark colours of its own.
        if (underDesktopTheme())
            return;
        QPalette dark;
        // setColor without a colour group sets the active, inactive and disabled groups alike, so
        // disabled controls turn dark too.
        dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
        dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::Button, QColor(0x40, 0x40, 0x40));
        dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
        dark.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
        QApplication::setPalette(dark);
    }
    // The application's palette outlives the fixture, so without this later tests would run with
    // the dark one.
    ~DarkTheme() override { QApplication::setPalette(saved_); }

private:
    QPalette saved_;
};

TEST_F(DarkTheme, TextOnAFixedBackColourStaysReadable)
{
    forms.main().show();
    forms.alarm().show();
    forms.remind().show();
    forms.agntTest().show();
    forms.note().show();
    std::vector<QWidget*> controls = {&forms.main().Command1(), &forms.main().Command2(), &forms.alarm().Command1(),
                                      &forms.alarm().Command4(), &forms.alarm().Combo1(),  &forms.alarm().Combo2(),
                                      &forms.remind().Combo4(),  &forms.remind().Command1(), &forms.agntTest().Text1(),
                                      &forms.note().Command2()};
    // These labels are looked up by object name. A name that is not found yields null, which the
    // loop below catches before drawing.
    for (const char* colon : {"Label8", "Label9"})
        controls.push_back(forms.alarm().window().client().findChild<QWidget*>(QString::fromLatin1(colon)));
    controls.push_back(forms.agntTest().window().client().findChild<QWidget*>(QStringLiteral("Label7")));
    // An empty field would have no text to measure and would score 1.
    forms.agntTest().Text1().setPlainText(QStringLiteral("Hello Merlin"));
    for (QWidget* control : controls) {
        ASSERT_NE(control, nullptr);
        // Without this, a focus mark could be the most distinct pixel and hide unreadable text.
        control->clearFocus();
        // 4.5 to 1 is the WCAG minimum for normal text. The single best pixel is judged, since the
        // smoothed edges of letters are paler than their strokes.
        EXPECT_GE(textContrast(drawn(*control)), 4.5)
            << control->window()->objectName().toStdString() << "." << control->objectName().toStdString();
    }
}

TEST_F(Appearance, ScreenReadersFindNamesForTheSettingsWindowsAndTheirFields)
{
    // A selector is read through its field, which takes the focus.
    std::vector<QWidget*> named = {&forms.alarm().window(),
                                   forms.alarm().Combo1().lineEdit(),
                                   forms.alarm().Combo2().lineEdit(),
                                   forms.alarm().Combo3().lineEdit(),
                                   forms.alarm().Combo4().lineEdit(),
                                   &forms.alarm().Alrm_tm(),
                                   &forms.remind().window(),
                                   forms.remind().Combo4().lineEdit(),
                                   forms.remind().Combo5().lineEdit(),
                                   forms.remind().Combo6().lineEdit(),
                                   forms.remind().Combo7().lineEdit(),
                                   &forms.remind().Event1(),
                                   &forms.agntTest().Text1(),
                                   &forms.note().Text1(),
                                   &forms.note().Text2()};
    QStringList names;
    for (QWidget* widget : named) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr);
        const QString name = accessible->text(QAccessible::Name);
        // Trimming makes a name of mere blanks count as missing.
        EXPECT_FALSE(name.trimmed().isEmpty()) << widget->objectName().toStdString();
        names << name;
    }
    names.removeDuplicates();
    // Names must also differ from one another: if two of the 15 widgets shared a name, 14 would be
    // left after removing duplicates and the sizes would not match.
    EXPECT_EQ(names.size(), static_cast<qsizetype>(named.size())) << names.join(" | ").toStdString();
}

} // namespace
} // namespace vellori::testing
