// SPDX-License-Identifier: GPL-3.0-or-later
// The windows under a real window manager: they stay where they opened, offer no
// maximise, come back from a minimise, and a close request on a window without a close box
// leaves the program with a main window.

#include <QPushButton>
#include <QTest>

#include "WindowFixture.h"
#include "X11Desktop.h"
#include "windows/Alarm.h"
#include "windows/Helper.h"
#include "windows/Intro.h"
#include "windows/Main.h"
#include "windows/Main_alrm.h"
#include "windows/Note.h"
#include "windows/Remind.h"
#include "windows/frmAbout.h"

namespace vellori::testing {
namespace {

class UnderWindowManager : public WindowFixture {
protected:
    static void SetUpTestSuite() { desktop_ = X11Desktop::open(); }
    static void TearDownTestSuite() { desktop_.reset(); }

    void SetUp() override
    {
        if (!desktop_)
            GTEST_SKIP() << "needs an X11 display (QT_QPA_PLATFORM=xcb) with openbox installed";
    }

    X11Desktop& desktop() { return *desktop_; }

    QWidget& shown(Form& form)
    {
        form.show();
        QWidget& window = form.window();
        EXPECT_TRUE(desktop().waitUntilManaged(window)) << form.name().toStdString();
        return window;
    }

    // A drag on the title bar, or with Alt anywhere on a window without one.
    QPoint dragged(QWidget& window)
    {
        const QPoint before = desktop().screenPosition(window);
        const QList<int> extents = desktop().frameExtents(window);
        const bool titleBar = extents.size() == 4 && extents[2] > 4;
        const QPoint grip = titleBar ? before + QPoint(window.width() / 3, -extents[2] / 2)
                                     : before + QPoint(window.width() / 2, window.height() / 2);
        EXPECT_TRUE(desktop().drag(grip, grip + QPoint(120, 90), !titleBar)) << "the window manager did not answer";
        return desktop().screenPosition(window);
    }

    static std::unique_ptr<X11Desktop> desktop_;
};

std::unique_ptr<X11Desktop> UnderWindowManager::desktop_;

TEST_F(UnderWindowManager, ADragMovesAnOrdinaryWindowSoTheDragIsReal)
{
    QWidget ordinary;
    ordinary.resize(300, 200);
    ordinary.move(100, 100);
    ordinary.show();
    ASSERT_TRUE(desktop().waitUntilManaged(ordinary));
    const QPoint before = desktop().screenPosition(ordinary);
    EXPECT_NE(dragged(ordinary), before);
}

TEST_F(UnderWindowManager, WindowsStayWhereTheyOpenedAndCannotBeMaximised)
{
    struct Case {
        Form* form;
        bool closeBox;
    };
    for (const Case& c : {Case{&forms.main(), true}, Case{&forms.alarm(), false}, Case{&forms.remind(), true},
                          Case{&forms.note(), false}, Case{&forms.about(), true}, Case{&forms.intro(), false}}) {
        SCOPED_TRACE(c.form->name().toStdString());
        QWidget& window = shown(*c.form);
        const QStringList actions = desktop().allowedActions(window);
        for (const char* refused : {"_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                    "_NET_WM_ACTION_MAXIMIZE_VERT"})
            EXPECT_FALSE(actions.contains(QLatin1String(refused))) << refused << " in " << actions.join(' ').toStdString();
        // Without a close box a close request may still come (Alt+F4): the window answers it.
        if (c.closeBox)
            EXPECT_TRUE(actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE")));
        // Those without a close box have no title bar either.
        const QList<int> extents = desktop().frameExtents(window);
        ASSERT_EQ(extents.size(), 4);
        EXPECT_EQ(extents[2] > 4, c.closeBox) << "top frame " << extents[2];
        const QPoint before = desktop().screenPosition(window);
        EXPECT_EQ(dragged(window), before);
        c.form->hide();
    }
}

// openbox draws a minimise button on every titled window, and a taskbar minimises the active
// window on a click on its entry: every window has an entry to come back from.
TEST_F(UnderWindowManager, AMinimisedWindowStaysInItsTaskbarEntryUntilBroughtBack)
{
    for (Form* form : {static_cast<Form*>(&forms.main()), static_cast<Form*>(&forms.remind())}) {
        SCOPED_TRACE(form->name().toStdString());
        QWidget& window = shown(*form);
        const auto minimised = [&] { return (window.windowState() & Qt::WindowMinimized) && !desktop().isViewable(window); };
        desktop().minimise(window);
        EXPECT_TRUE(QTest::qWaitFor(minimised, 10000)) << "it did not stay minimised";
        // The taskbar's entry, clicked, asks for it back.
        desktop().activate(window);
        EXPECT_TRUE(QTest::qWaitFor([&] { return desktop().isViewable(window); }, 10000));
        // So does the program when it brings the window forward (a second start of Vellori).
        desktop().minimise(window);
        ASSERT_TRUE(QTest::qWaitFor(minimised, 10000));
        form->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return desktop().isViewable(window) && !(window.windowState() & Qt::WindowMinimized); }, 10000));
        form->hide();
    }
}

TEST_F(UnderWindowManager, CloseRequestOnTheAlarmWindowCancelsBackToTheMainWindow)
{
    forms.main().show();
    forms.main().hide();  // as after "Set Alarm": only the alarm window is on screen
    QWidget& alarm = shown(forms.alarm());
    ASSERT_TRUE(desktop().requestClose(alarm));
    settle();
    EXPECT_FALSE(forms.alarm().isLoaded());
    EXPECT_TRUE(forms.mainAlrm().isVisible());
}

TEST_F(UnderWindowManager, CloseRequestOnTheNoteClosesItAsItsCloseButtonDoes)
{
    QWidget& note = shown(forms.note());
    ASSERT_TRUE(desktop().requestClose(note));
    settle();
    EXPECT_FALSE(forms.note().isLoaded());
    EXPECT_TRUE(forms.mainAlrm().isVisible());
}

TEST_F(UnderWindowManager, CloseRequestOnAWindowWithNoWayOutIsIgnored)
{
    for (Form* form : {static_cast<Form*>(&forms.helper()), static_cast<Form*>(&forms.intro())}) {
        SCOPED_TRACE(form->name().toStdString());
        QWidget& window = shown(*form);
        ASSERT_TRUE(desktop().requestClose(window));
        settle();
        EXPECT_TRUE(form->isLoaded());
        EXPECT_TRUE(form->isVisible());
    }
    EXPECT_TRUE(exits.statuses.empty());
}

} // namespace
} // namespace vellori::testing
