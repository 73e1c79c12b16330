// SPDX-License-Identifier: GPL-3.0-or-later
// Merlin on a real X display at the screen scale of QT_SCALE_FACTOR: the pixels on screen
// are the picture he renders, whole, with no rows or columns cut out by the window shape.
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QPixmap>
#include <QPalette>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include "../engine/EngineTestSupport.h"
#include "EngineProbe.h"
#include "EventCounter.h"
#include "character/engine/CharacterEngine.h"
#include "character/engine/CharacterLibrary.h"
#include "character/engine/FigureRenderer.h"
#include "character/engine/FigureWindow.h"

using namespace vellori;
using namespace vellori::testing;

namespace {

// How far two pixels are apart, colour by colour.
int distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// How much of a picture's solid part the screen fails to show.
struct Mismatch {
    int solid = 0;
    int wrong = 0;
    int rowsCut = 0;  // rows of which more than half is wrong
};

Mismatch compareSolidPixels(const QImage& frame, const QImage& shot)
{
    Mismatch result;
    for (int y = 0; y < frame.height(); ++y) {
        int solidInRow = 0;
        int wrongInRow = 0;
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb drawn = frame.pixel(x, y);
            if (qAlpha(drawn) < 255)
                continue;
            ++solidInRow;
            wrongInRow += distance(drawn, shot.pixel(x, y)) > 24;
        }
        result.solid += solidInRow;
        result.wrong += wrongInRow;
        result.rowsCut += solidInRow > 8 && wrongInRow * 2 > solidInRow;
    }
    return result;
}

class FigureOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display (run inside scripts/headless.sh)";
        client = engine.openClient("Main");
        engine.load(client, "Merlin", "Merlin.acs");
        engine.moveTo(client, "Merlin", 100, 100, 0);
        engine.show(client, "Merlin", ShowArgument::Omitted);
        ASSERT_TRUE(QTest::qWaitFor([&] { return resting() && figure().window().windowHandle()->isExposed(); }, 20000));
        // The last frame on the screen; the tests say what they find when it never gets there.
        const QImage rest = restFrame();
        (void)QTest::qWaitFor([&] { const Mismatch now = mismatchOf(rest); return now.wrong < now.solid / 100; }, 10000);
    }
    Figure& figure() { return *probe.figure("Merlin"); }
    bool resting() { return probe.settled("Merlin"); }
    QImage shot(QSize size)
    {
        return figure().window().screen()->grabWindow(0, 100, 100, size.width(), size.height()).toImage().convertToFormat(QImage::Format_ARGB32);
    }
    // How much of the frame the screen fails to show once the window manager has caught
    // up. A managed shaped window is clipped by the manager's frame too, which takes the
    // new outline only when the manager gets to it. No event loop runs while this waits,
    // so the program cannot present anything new: what it gave has to be what shows.
    Mismatch mismatchOnScreen(const QImage& frame)
    {
        Mismatch mismatch = mismatchOf(frame);
        for (QDeadlineTimer settle(1000); mismatch.wrong >= mismatch.solid / 200 && !settle.hasExpired();) {
            QThread::msleep(20);
            mismatch = mismatchOf(frame);
        }
        return mismatch;
    }
    Mismatch mismatchOf(const QImage& frame) { return compareSolidPixels(frame, shot(QSize(128, 128))); }
    QImage restFrame()
    {
        FigureRenderer renderer(library.load("Merlin.acs"));
        return renderer.render(FigurePose::rest(figure().character()), figure().window().devicePixelRatioF());
    }

    QStringList spoken;
    CharacterLibrary library;
    CharacterEngine engine{library, nullptr, fakeSpeech(&spoken)};
    EngineProbe probe{engine};
    AgentClientId client = 0;
};

TEST_F(FigureOnScreen, IsDrawnWholeAtTheScreenScale)
{
    const qreal ratio = figure().window().devicePixelRatioF();
    EXPECT_DOUBLE_EQ(ratio, qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
    const QImage frame = restFrame();
    const QImage screen = shot(QSize(128, 128));
    ASSERT_EQ(screen.size(), frame.size()) << "screenshot and frame differ in size";

    // Solid pixels of the picture must show on screen as drawn. The eyes may be mid-blink,
    // so a few pixels are let off; a row or column cut out by the shape is not.
    const Mismatch mismatch = mismatchOnScreen(frame);
    EXPECT_GT(mismatch.solid, frame.width() * frame.height() / 5);
    EXPECT_LT(mismatch.wrong, mismatch.solid / 100) << mismatch.wrong << " of " << mismatch.solid << " solid pixels are not on screen";
    EXPECT_EQ(mismatch.rowsCut, 0);
    if (!qEnvironmentVariableIsEmpty("VELLORI_SCREENSHOT_DIR"))
        screen.save(QStringLiteral("%1/figure-at-%2.png").arg(qEnvironmentVariable("VELLORI_SCREENSHOT_DIR")).arg(ratio));
}

// Frames of a gesture reach the screen as the window was given them, each one whole,
// and his outline growing wakes nothing: the display fills it in by itself.
TEST_F(FigureOnScreen, EachFrameOfAGestureReachesTheScreen)
{
    const EventCounter exposes(*figure().window().windowHandle(), QEvent::Expose);
    engine.play(client, "Merlin", "GestureLeft");
    int insideTheGesture = 0;
    // Each sample right after the window was given a new frame, however slowly they come.
    QImage painted = paintedPicture(figure().window());
    for (int sample = 0; sample < 6; ++sample) {
        const QImage before = painted;
        ASSERT_TRUE(QTest::qWaitFor([&] { painted = paintedPicture(figure().window()); return painted != before || resting(); }, 10000))
            << "no new frame after sample " << sample;
        insideTheGesture += !resting();
        ASSERT_EQ(qAlpha(painted.pixel(0, 0)), 0) << "the clear pixels around him are to be left out";
        const Mismatch mismatch = mismatchOnScreen(painted);
        EXPECT_LT(mismatch.wrong, mismatch.solid / 200) << "sample " << sample << ": " << mismatch.wrong << " of " << mismatch.solid;
    }
    EXPECT_GE(insideTheGesture, 4) << "the samples were to fall inside the gesture";
    EXPECT_EQ(exposes.count, 0);
}

// A window over him and gone again leaves him whole at once: the display repaints him
// without waiting for the program to paint.
TEST_F(FigureOnScreen, IsWholeAgainTheMomentAWindowOverHimGoes)
{
    // A plain window: the display saves nothing under it, as it would under a tooltip.
    QWidget cover(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    cover.setAutoFillBackground(true);
    QPalette red;
    red.setColor(QPalette::Window, Qt::red);
    cover.setPalette(red);
    cover.setGeometry(90, 90, 150, 150);
    cover.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shot(QSize(128, 128)).pixel(64, 90) == qRgb(255, 0, 0); }, 10000))
        << "the cover is not over him";

    cover.hide();  // and no event loop runs before the screen is read
    const QImage frame = restFrame();
    const Mismatch mismatch = compareSolidPixels(frame, shot(QSize(128, 128)));
    EXPECT_LT(mismatch.wrong, mismatch.solid / 100) << mismatch.wrong << " of " << mismatch.solid << " solid pixels are not on screen";
}

// The windows' points and his are in the same units: at any scale he stands beside the
// centred splash as the layout puts him, never over it.
TEST_F(FigureOnScreen, StandsBesideTheCentredSplashAtTheScreenScale)
{
    engine.setLayoutScreen(QSize(1280, 1024));
    engine.moveTo(client, "Merlin", 465, 175, 0);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QRect splash(QPoint(0, 0), QSize(296, 196));
    splash.moveCenter(screen.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return figure().window().pos() != QPoint(100, 100); }));
    const QRect frame = figure().window().frameGeometry();
    EXPECT_FALSE(frame.intersects(splash)) << "he stands at " << frame.x() << "," << frame.y() << " over the splash at "
                                           << splash.x() << "," << splash.y();
    EXPECT_LT(frame.bottom(), splash.top()) << "he stands above the splash";
}

} // namespace
