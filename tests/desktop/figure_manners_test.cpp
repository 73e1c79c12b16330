// SPDX-License-Identifier: GPL-3.0-or-later
// Merlin's manners under a real window manager: never lost off the screen, on every
// workspace, clicks through his clear pixels, out of the way of a full-screen window.

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include "../character/engine/EngineTestSupport.h"
#include "EngineProbe.h"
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
        ASSERT_TRUE(waitUntil([&] { return figure().activity() == FigureActivity::Resting && window().windowHandle()->isExposed(); }));
        ASSERT_TRUE(desktop->waitUntilManaged(window()));
    }
    Figure& figure() { return *EngineProbe(engine).figure("Merlin"); }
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
    CharacterEngine engine{library, nullptr, fakeSpeech(&spoken)};
    AgentClientId client = 0;
};

TEST_F(FigureManners, ADragBeyondTheEdgeLeavesHalfOfHimOnScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Taken by his middle and pulled far past the bottom-right corner.
    const QPoint middle = onScreen().center();
    desktop->drag(middle, screen.bottomRight() + QPoint(-2, -2), false);
    ASSERT_TRUE(waitUntil([&] { return onScreen().topLeft() != QPoint(300, 200); })) << "the drag did not move him";
    EXPECT_GE(shareOnScreen(), 0.5) << "frame on screen: " << onScreen().x() << "," << onScreen().y();
    EXPECT_EQ(figure().position(), window().pos());
}

TEST_F(FigureManners, ComesBackWhenTheScreenGrowsSmaller)
{
    engine.moveTo(client, "Merlin", 1100, 500, 0);
    ASSERT_TRUE(waitUntil([&] { return onScreen().topLeft() == QPoint(1100, 500); }));
    // A panel takes the right 400 pixels: the usable screen ends where he stood.
    QWidget panel(nullptr, Qt::FramelessWindowHint);
    panel.setGeometry(1280 - 400, 0, 400, 1024);
    desktop->reserveRightEdge(panel, 400);
    panel.show();
    ASSERT_TRUE(waitUntil([] { return QGuiApplication::primaryScreen()->availableGeometry().width() == 880; }, 10000))
        << "the window manager did not shrink the work area";
    EXPECT_TRUE(waitUntil([&] { return shareOnScreen() == 1.0; })) << "he stayed at " << onScreen().x() << "," << onScreen().y();
    EXPECT_EQ(onScreen().topLeft(), QPoint(880 - window().width(), 500));
}

} // namespace
} // namespace vellori::testing
