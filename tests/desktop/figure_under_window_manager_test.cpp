// SPDX-License-Identifier: GPL-3.0-or-later
// Merlin under a window manager that unmaps his window and maps it again, as iconifying and
// restoring do. His window takes no exposes once shown, yet it is known to be on screen
// again (Qt learns it from the map) and the display shows his picture whole.

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QSignalSpy>
#include <QWindow>
#include <gtest/gtest.h>

#include "../character/engine/EngineTestSupport.h"
#include "EngineProbe.h"
#include "X11Desktop.h"
#include "character/engine/CharacterEngine.h"
#include "character/engine/FigureRenderer.h"
#include "character/engine/FigureWindow.h"

namespace vellori::testing {
namespace {

// The share of the picture's solid pixels that the screen at `topLeft` shows as drawn.
double shownShare(const QImage& frame, QPoint topLeft)
{
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, topLeft.x(), topLeft.y(), frame.width(), frame.height()).toImage();
    int solid = 0;
    int shown = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb drawn = frame.pixel(x, y);
            if (qAlpha(drawn) < 255)
                continue;
            ++solid;
            const QRgb seen = shot.pixel(x, y);
            shown += std::max({std::abs(qRed(drawn) - qRed(seen)), std::abs(qGreen(drawn) - qGreen(seen)),
                               std::abs(qBlue(drawn) - qBlue(seen))}) <= 24;
        }
    }
    return double(shown) / std::max(1, solid);
}

TEST(FigureUnderWindowManager, IsOnScreenAgainWhenRestored)
{
    const std::unique_ptr<X11Desktop> desktop = X11Desktop::open();
    if (!desktop)
        GTEST_SKIP() << "needs an X11 display (QT_QPA_PLATFORM=xcb) with openbox installed";
    QStringList spoken;
    CharacterLibrary library;
    CharacterEngine engine(library, nullptr, fakeSpeech(&spoken));
    const EngineProbe probe(engine);
    const AgentClientId client = engine.openClient("Main");
    engine.load(client, "Merlin", "Merlin.acs");
    engine.moveTo(client, "Merlin", 300, 200, 0);
    engine.show(client, "Merlin", ShowArgument::Omitted);
    Figure& figure = *probe.figure("Merlin");
    FigureWindow& window = figure.window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.settled("Merlin") && window.windowHandle()->isExposed(); }));
    ASSERT_TRUE(desktop->waitUntilManaged(window));

    ASSERT_TRUE(desktop->minimise(window)) << "the window manager did not unmap him";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.windowHandle()->isExposed(); }));
    ASSERT_TRUE(desktop->activate(window)) << "the window manager did not map him again";
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.windowHandle()->isExposed(); }));

    FigureRenderer renderer(library.load("Merlin.acs"));
    const QImage rest = renderer.render(FigurePose::rest(figure.character()), window.devicePixelRatioF());
    EXPECT_GT(shownShare(rest, desktop->screenPosition(window)), 0.97);
}

// What makes him a figure on the desktop rather than a window: drawn over the windows the
// user raises, no frame, and a click on him leaves the focus where it was.
TEST(FigureUnderWindowManager, StaysAboveWithoutAFrameAndNeverTakesTheFocus)
{
    const std::unique_ptr<X11Desktop> desktop = X11Desktop::open();
    if (!desktop)
        GTEST_SKIP() << "needs an X11 display (QT_QPA_PLATFORM=xcb) with openbox installed";
    QStringList spoken;
    CharacterLibrary library;
    CharacterEngine engine(library, nullptr, fakeSpeech(&spoken));
    const EngineProbe probe(engine);
    const AgentClientId client = engine.openClient("Main");
    engine.load(client, "Merlin", "Merlin.acs");
    engine.moveTo(client, "Merlin", 300, 200, 0);
    engine.show(client, "Merlin", ShowArgument::Omitted);
    Figure& figure = *probe.figure("Merlin");
    FigureWindow& window = figure.window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.settled("Merlin") && window.windowHandle()->isExposed(); }, 20000));
    ASSERT_TRUE(desktop->waitUntilManaged(window));
    const QStringList states = desktop->states(window);
    EXPECT_TRUE(states.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << states.join(' ').toStdString();
    EXPECT_EQ(desktop->frameExtents(window), (QList<int>{0, 0, 0, 0}));

    // A window the user works in, raised over his place and given the focus.
    QWidget other;
    other.setGeometry(200, 100, 400, 400);
    other.setStyleSheet(QStringLiteral("background: #203040"));
    other.show();
    ASSERT_TRUE(desktop->waitUntilManaged(other));
    other.raise();
    other.activateWindow();
    ASSERT_TRUE(desktop->waitUntilActive(other));
    FigureRenderer renderer(library.load("Merlin.acs"));
    const QImage rest = renderer.render(FigurePose::rest(figure.character()), window.devicePixelRatioF());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownShare(rest, desktop->screenPosition(window)) > 0.97; }, 10000));

    QSignalSpy clicks(&window, &FigureWindow::clicked);
    desktop->click(desktop->screenPosition(window) + QPoint(64, 90));  // his robe
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicks.count() > 0; }, 10000)) << "the click did not reach him";
    EXPECT_TRUE(desktop->isActive(other));
    EXPECT_FALSE(window.hasFocus());
}

} // namespace
} // namespace vellori::testing
