// SPDX-License-Identifier: GPL-3.0-or-later
// The speech balloon under a window manager: put away after one sentence and shown again
// for the next at another size, it shows its own picture on screen, never an empty frame.

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "X11Desktop.h"
#include "character/speech/SpeechBalloon.h"

namespace vellori::testing {
namespace {

// The share of `place` on screen that shows the balloon's cream fill.
double creamShare(const QRect& place)
{
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, place.x(), place.y(), place.width(), place.height()).toImage();
    int cream = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            cream += (shot.pixel(x, y) & 0xffffff) == 0xffffe1;
    return double(cream) / std::max(1, shot.width() * shot.height());
}

// Whether the screen shows the raised window's colour at `point`.
bool otherShows(QPoint point)
{
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, point.x() + 4, point.y() + 4, 1, 1).toImage();
    return !shot.isNull() && (shot.pixel(0, 0) & 0xffffff) == 0x203040;
}

TEST(BalloonUnderWindowManager, EachSentenceShowsItsOwnBalloonOnScreen)
{
    const std::unique_ptr<X11Desktop> desktop = X11Desktop::open();
    if (!desktop)
        GTEST_SKIP() << "needs an X11 display (QT_QPA_PLATFORM=xcb) with openbox installed";
    const QRect figure(400, 300, 128, 128);
    SpeechBalloon balloon;
    for (const QString text : {QStringLiteral("Hi! I am Merlin."), QStringLiteral(" Welcome to Vellori!"),
                               QStringLiteral("A third sentence, longer than the two before it.")}) {
        SCOPED_TRACE(text.toStdString());
        balloon.startSpeech(text, figure);
        const QRect place = balloon.geometry();  // where it goes beside the figure
        balloon.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return creamShare(place) > 0.3; }, 10000));
        balloon.hide();
        // Put away for real before the next sentence shows it again.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !desktop->isViewable(balloon); }, 10000));
    }
}

// Kept from the manager, the balloon must still stay above the windows it raises: one
// raised over its place while he speaks does not hide his words.
TEST(BalloonUnderWindowManager, StaysAboveAWindowRaisedOverIt)
{
    const std::unique_ptr<X11Desktop> desktop = X11Desktop::open();
    if (!desktop)
        GTEST_SKIP() << "needs an X11 display (QT_QPA_PLATFORM=xcb) with openbox installed";
    SpeechBalloon balloon;
    balloon.startSpeech(QStringLiteral("Hi! I am Merlin."), QRect(400, 300, 128, 128));
    const QRect place = balloon.geometry();
    balloon.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return creamShare(place) > 0.3; }, 10000));

    QWidget other;
    other.setGeometry(place.adjusted(-40, -40, 40, 40));
    other.setStyleSheet(QStringLiteral("background: #203040"));
    other.show();
    ASSERT_TRUE(desktop->waitUntilManaged(other));
    other.raise();
    other.activateWindow();
    // Raised and drawn: its own colour shows in the margin around the balloon's place.
    ASSERT_TRUE(desktop->waitUntilActive(other));
    ASSERT_TRUE(QTest::qWaitFor([&] { return otherShows(place.adjusted(-40, -40, 0, 0).topLeft()); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return creamShare(place) > 0.3; }, 10000));
    // Redrawn with less text, it is still the balloon that shows there.
    balloon.setShownLength(3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return creamShare(place) > 0.3; }, 10000));
}

} // namespace
} // namespace vellori::testing
