// SPDX-License-Identifier: GPL-3.0-or-later
// Merlin's manners under a real window manager: never lost off the screen, on every
// workspace and in no taskbar, clicks through his clear pixels, out of the way of a
// full-screen window.

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include "../character/engine/EngineTestSupport.h"
#include "EngineProbe.h"
#include "EventCounter.h"
#include "X11Desktop.h"
#include "character/engine/CharacterEngine.h"
#include "character/engine/FigureWindow.h"

namespace vellori::testing {
namespace {

class FigureManners : public ::testing::Test {
protected:
    void SetUp() override
    {
        desktop = X11Desktop::open();
        if (!desktop)
            GTEST_SKIP() << "needs an X11 display (QT_QPA_PLATFORM=xcb) with openbox installed";
        client = engine.openClient("Main");
        engine.load(client, "Merlin", "Merlin.acs");
        engine.moveTo(client, "Merlin", 300, 200, 0);
        engine.show(client, "Merlin", ShowArgument::Omitted);
        ASSERT_TRUE(QTest::qWaitFor([&] { return probe.settled("Merlin") && window().windowHandle()->isExposed(); }));
        ASSERT_TRUE(desktop->waitUntilManaged(window()));
    }
    Figure& figure() { return *probe.figure("Merlin"); }
    FigureWindow& window() { return figure().window(); }
    QRect onScreen() { return QRect(desktop->screenPosition(window()), window().size()); }
    // The largest share of his frame that lies on the screen's usable area.
    double shareOnScreen()
    {
        const QRect frame = onScreen();
        const QRect common = frame.intersected(QGuiApplication::primaryScreen()->availableGeometry());
        return common.isEmpty() ? 0.0 : double(common.width()) * common.height() / (frame.width() * frame.height());
    }

    std::unique_ptr<X11Desktop> desktop;
    QStringList spoken;
    CharacterLibrary library;
    FakeSpeech* speech = nullptr;
    CharacterEngine engine{library, nullptr, [this] {
                               auto made = std::make_unique<FakeSpeech>(&spoken);
                               speech = made.get();
                               return made;
                           }};
    EngineProbe probe{engine};
    AgentClientId client = 0;
};

TEST_F(FigureManners, ADragBeyondTheEdgeLeavesHalfOfHimOnScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Taken by his middle and pulled far past the bottom-right corner.
    const QPoint middle = onScreen().center();
    const EventCounter released(window(), QEvent::MouseButtonRelease);
    ASSERT_TRUE(desktop->drag(middle, screen.bottomRight() + QPoint(-2, -2), false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return released.count > 0; }, 10000)) << "the button's release did not reach him";
    ASSERT_NE(onScreen().topLeft(), QPoint(300, 200)) << "the drag did not move him";
    EXPECT_GE(shareOnScreen(), 0.5) << "frame on screen: " << onScreen().x() << "," << onScreen().y();
    // His balloon follows him to where he was left.
    EXPECT_EQ(speech->anchor().topLeft(), window().pos());
}

TEST_F(FigureManners, AMoveNotHisOwnCarriesHisBalloonAndHisNextWords)
{
    // Some window managers shift a window they think out of bounds after it moved itself.
    const QPoint shifted(700, 450);
    ASSERT_TRUE(desktop->moveFromOutside(window(), shifted));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().pos() == shifted; }, 10000)) << "the move did not reach him";
    EXPECT_EQ(speech->anchor().topLeft(), shifted);

    engine.speak(client, "Merlin", "Here I am");
    ASSERT_TRUE(QTest::qWaitFor([&] { return spoken.contains("Here I am"); }, 10000));
    EXPECT_EQ(speech->anchor().topLeft(), shifted);
    EXPECT_EQ(onScreen().topLeft(), shifted);
}

TEST_F(FigureManners, ComesBackWhenTheScreenGrowsSmaller)
{
    engine.moveTo(client, "Merlin", 1100, 500, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return onScreen().topLeft() == QPoint(1100, 500); }));
    // A panel takes the right 400 pixels: the usable screen ends where he stood.
    QWidget panel(nullptr, Qt::FramelessWindowHint);
    panel.setGeometry(1280 - 400, 0, 400, 1024);
    desktop->reserveRightEdge(panel, 400);
    panel.show();
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::primaryScreen()->availableGeometry().width() == 880; }, 10000))
        << "the window manager did not shrink the work area";
    EXPECT_TRUE(QTest::qWaitFor([&] { return shareOnScreen() == 1.0; })) << "he stayed at " << onScreen().x() << "," << onScreen().y();
    EXPECT_EQ(onScreen().topLeft(), QPoint(880 - window().width(), 500));
}

TEST_F(FigureManners, ShowsOnEveryWorkspace)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop->workspaceOf(window()) == -1; }))
        << "on workspace " << desktop->workspaceOf(window()).value_or(-2);
}

TEST_F(FigureManners, StaysOnTopAndOutOfTaskbarsAndPagersEachTimeHeShows)
{
    const auto statesShowHim = [&] {
        const QStringList states = desktop->states(window());
        return states.contains("_NET_WM_STATE_ABOVE") && states.contains("_NET_WM_STATE_SKIP_TASKBAR")
            && states.contains("_NET_WM_STATE_SKIP_PAGER");
    };
    EXPECT_TRUE(QTest::qWaitFor(statesShowHim, 10000)) << desktop->states(window()).join(' ').toStdString();
    // Withdrawn, the window manager forgets his state; shown again, he asks afresh.
    window().hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop->isViewable(window()); }, 10000));
    window().show();
    ASSERT_TRUE(desktop->waitUntilManaged(window()));
    EXPECT_TRUE(QTest::qWaitFor(statesShowHim, 10000)) << desktop->states(window()).join(' ').toStdString();
}

// Records the presses a window takes.
class PressTaker : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

TEST_F(FigureManners, AClickOnAClearPixelReachesTheWindowBelow)
{
    PressTaker below;
    below.setWindowTitle("below");
    below.setGeometry(200, 120, 500, 500);
    below.show();
    ASSERT_TRUE(desktop->waitUntilManaged(below));
    ASSERT_TRUE(QTest::qWaitFor([&] { return below.windowHandle()->isExposed(); }));
    window().raise();
    const QPoint clear(3, 3);  // his frame's corner: nothing of him there
    const QPoint robe(64, 100);
    const QImage frame = paintedPicture(window());
    ASSERT_EQ(qAlpha(frame.pixel(clear * frame.devicePixelRatio())), 0);
    ASSERT_EQ(qAlpha(frame.pixel(robe * frame.devicePixelRatio())), 255);
    int clicks = 0;
    QObject::connect(&window(), &FigureWindow::clicked, &below, [&] { ++clicks; });

    desktop->click(onScreen().topLeft() + clear);
    EXPECT_TRUE(QTest::qWaitFor([&] { return below.presses == 1; })) << "the click did not reach the window below";
    EXPECT_EQ(clicks, 0);

    // On his robe the click is his.
    desktop->click(onScreen().topLeft() + robe);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks == 1; })) << "his own pixels did not take the click";
    EXPECT_EQ(below.presses, 1);
}

TEST_F(FigureManners, StepsAsideWhileAFullScreenWindowIsActiveAndComesBack)
{
    // A video player's window, made full screen through the window manager as players do.
    QWidget video;
    video.setWindowTitle("video");
    video.showFullScreen();
    ASSERT_TRUE(desktop->waitUntilManaged(video));
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop->states(video).contains("_NET_WM_STATE_FULLSCREEN"); }))
        << "the window manager did not make it full screen";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window().isVisible() && !desktop->isViewable(window()); }))
        << "he stayed on screen over the full-screen window";

    // What he is asked meanwhile is done by the clock, unseen.
    engine.speak(client, "Merlin", "The film is on");
    EXPECT_TRUE(QTest::qWaitFor([&] { return spoken.size() == 1 && probe.settled("Merlin"); }));
    EXPECT_FALSE(desktop->isViewable(window()));

    video.showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window().isVisible() && desktop->isViewable(window()); }, 10000))
        << "he did not come back when the window left full screen";
    EXPECT_EQ(onScreen().topLeft(), QPoint(300, 200));
}

} // namespace
} // namespace vellori::testing
