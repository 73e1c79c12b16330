// SPDX-License-Identifier: GPL-3.0-or-later
// The windows are laid out as designed: places in twips, colours, fonts, menus, focus.

#include <QAction>
#include <QFontInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "LayoutChecks.h"
#include "WindowFixture.h"
#include "app/Design.h"
#include "app/Label.h"
#include "windows/Intro.h"
#include "windows/Main.h"
#include "windows/Main_alrm.h"

using namespace vellori;
using namespace vellori::testing;

namespace {

class LayoutTest : public WindowFixture {
protected:
    // Walks the focus chain to the next widget that accepts Tab. The chain is a ring, so the walk
    // ends at the starting widget if there is no other stop. It does not look at whether a widget
    // is enabled or visible.
    static QWidget* nextTabStop(QWidget* widget)
    {
        QWidget* next = widget->nextInFocusChain();
        while (next != widget && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        return next;
    }

    // Searches at any depth and returns null if nothing bears the name.
    QWidget* control(Form& form, const char* name)
    {
        return form.window().client().findChild<QWidget*>(QString::fromLatin1(name));
    }
};

} // namespace

TEST_F(LayoutTest, EveryControlLiesInItsWindowAndEveryButtonCanBeClicked)
{
    // The casts give the list a single element type, which the loop needs to deduce it from three
    // different form classes.
    for (Form* form : {static_cast<Form*>(&forms.intro()), static_cast<Form*>(&forms.main()),
                       static_cast<Form*>(&forms.mainAlrm())}) {
        // Adds the window's name to failures reported from inside the shared check.
        SCOPED_TRACE(form->window().objectName().toStdString());
        expectControlsReachable(form->window().client());
    }
}

TEST_F(LayoutTest, StoredColoursBecomeRgbAndSystemColoursFollowThePalette)
{
    // Stored colours run blue, green, red from the high byte down: 0x00FFC0C0 has blue 0xFF and
    // red 0xC0, so it becomes QColor(0xC0, 0xC0, 0xFF).
    EXPECT_EQ(designColor(0x00FFC0C0), QColor(0xC0, 0xC0, 0xFF));
    EXPECT_EQ(designColor(0x00800000), QColor(0, 0, 0x80));
    EXPECT_EQ(designColor(0x000000FF), QColor(0xFF, 0, 0));
    // With the top bit set, the value is no colour but the number of a system colour, looked up in
    // the palette: 0x0D gives Highlight, and 0x12 below gives ButtonText.
    EXPECT_EQ(designColor(0x8000000D), QApplication::palette().color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(designColor(0x80000012), QApplication::palette().color(QPalette::Active, QPalette::ButtonText));
    const QPalette time = forms.main().Label7().palette();
    EXPECT_EQ(time.color(QPalette::Window), QColor(0, 0, 0x80));
    EXPECT_EQ(time.color(QPalette::WindowText), QColor(0, 0xFF, 0xFF));
}

TEST_F(LayoutTest, DesignFontsResolveToInstalledSubstitutes)
{
    installFontSubstitutes();
    const std::pair<const char*, QStringList> faces[] = {
        {"Lucida Sans", {"DejaVu Sans", "Liberation Sans"}},
        {"Arial", {"Liberation Sans", "Nimbus Sans", "DejaVu Sans"}},
        {"Comic Sans MS", {"Comic Neue", "DejaVu Sans"}},
        {"News Gothic MT", {"Nimbus Sans Narrow", "URW Gothic", "DejaVu Sans Condensed", "DejaVu Sans"}},
    };
    for (const auto& [face, substitutes] : faces) {
        const QFont font = designFont({face, 9.75, true, true});
        // Points become pixels at 96 to the inch: 9.75 * 96 / 72 = 13.
        EXPECT_EQ(font.pixelSize(), 13);
        // Family names may carry their foundry, as in "Nimbus Sans Narrow [urw]".
        const QString family = QFontInfo(font).family().section(QLatin1String(" ["), 0, 0);
        // One installed font from the list is enough, so the test does not depend on a particular
        // set of fonts.
        EXPECT_TRUE(substitutes.contains(family)) << face << " -> " << QFontInfo(font).family().toStdString();
    }
}

TEST_F(LayoutTest, MenusCarryTheirAccessKeysAndSeparators)
{
    QMenuBar* bar = forms.mainAlrm().window().menuBar();
    QStringList captions;
    for (QAction* top : bar->actions()) {
        captions.append(top->text());
        // Flattens the bar into one list, each top entry followed by its items, so a single
        // comparison covers order and captions. A top entry without a menu would be a null pointer
        // here.
        for (QAction* item : top->menu()->actions())
            captions.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    EXPECT_EQ(captions, (QStringList{"&File", "-", "E&xit", "F&unctions", "Modify &Alarm", "Set &Reminder", "&Test Merlin",
                                     "Hear &Music", "&Help", "VLR &Help", "&Author's Note", "-", "&About Vellori"}));
}

TEST_F(LayoutTest, MainWindowsOpenWithReadFocusedAndTabInOrder)
{
    forms.main().show();
    // focusWidget() names the window's chosen widget even while the window is not active, so no
    // activation is needed here.
    EXPECT_EQ(forms.main().window().focusWidget(), &forms.main().Command2());
    EXPECT_EQ(nextTabStop(&forms.main().Command2()), &forms.main().Command1());
    forms.mainAlrm().show();
    EXPECT_EQ(nextTabStop(&forms.mainAlrm().Command1()), &forms.mainAlrm().Command3());
}

TEST_F(LayoutTest, FixedSizeAndFramesAsDesigned)
{
    FormWindow& main = forms.main().window();
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    EXPECT_EQ(main.minimumSize(), main.maximumSize());
    EXPECT_FALSE(main.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(main.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(main.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(main.windowTitle(), "Vellori");
    EXPECT_TRUE(forms.intro().window().windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(LayoutTest, PeekButtonCoversTheAlarmIndicator)
{
    QWidget* button = control(forms.mainAlrm(), "Command3");
    QWidget* indicator = control(forms.mainAlrm(), "Label8");
    const QWidget& client = forms.mainAlrm().window().client();
    // The button must be in front, which in Qt means later among the children, so that clicks on
    // the indicator's place reach the button.
    EXPECT_GT(client.children().indexOf(button), client.children().indexOf(indicator));
    EXPECT_TRUE(button->geometry().contains(indicator->geometry()));
}
