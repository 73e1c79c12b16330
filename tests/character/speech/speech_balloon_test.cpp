// SPDX-License-Identifier: GPL-3.0-or-later
// The balloon window: shaped, drawn as a comic balloon, sized to its text, and never
// taking the keyboard from the window the user types in.
#include <algorithm>
#include <QAccessible>
#include <QApplication>
#include <QScreen>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "character/speech/SpeechBalloon.h"

using namespace vellori;

namespace {

const QRect figure(400, 300, 128, 128);

// Only a window system decides who gets the keyboard: the offscreen platform activates
// every window it shows. This test runs again on the display.
TEST(SpeechBalloonOnDisplay, ShowingItLeavesTheKeyboardWhereItWas)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "needs a window system";
    QLineEdit editor;
    editor.show();
    editor.activateWindow();
    editor.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));

    SpeechBalloon balloon;
    balloon.startSpeech(QStringLiteral("You typed something!"), figure);
    balloon.show();
    QTest::qWait(50);
    ASSERT_TRUE(balloon.isVisible());

    const QWindow* window = balloon.windowHandle();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_EQ(QApplication::activeWindow(), &editor);
    EXPECT_EQ(QApplication::focusWidget(), &editor);
}

TEST(SpeechBalloon, IsAPaleBalloonWithADarkOutlineAndATail)
{
    SpeechBalloon balloon;
    balloon.startSpeech(QStringLiteral("Hello, I am Merlin."), figure);
    balloon.setShownLength(6);
    const QImage image = balloon.grab().toImage();
    const QRegion shape = balloon.mask();
    const auto runOfRow = [&](int y) { return (shape & QRect(0, y, balloon.width(), 1)).boundingRect(); };
    // Above his head, its tail pointing down at him: the shape's lowest row is the tail's
    // tip, over his middle and clear of him.
    const QRect tipRow = runOfRow(shape.boundingRect().bottom());
    ASSERT_LT(tipRow.width(), 6);
    const QPoint tip = tipRow.center();
    EXPECT_LT(balloon.geometry().top() + tip.y(), figure.top());
    EXPECT_NEAR(balloon.geometry().left() + tip.x(), figure.center().x(), 3);
    // Across the body, a third of the way down: the outline at its left edge, then the fill.
    const QRect bodyRow = runOfRow(balloon.height() / 3);
    ASSERT_GT(bodyRow.width(), 40);
    const QColor fill = image.pixelColor(bodyRow.left() + 6, bodyRow.top());
    EXPECT_GT(fill.lightness(), 200);
    EXPECT_GT(fill.red(), fill.blue()) << "pale yellow";
    int edge = 255;
    for (int x = bodyRow.left(); x < bodyRow.left() + 5; ++x)
        edge = std::min(edge, image.pixelColor(x, bodyRow.top()).lightness());
    EXPECT_LT(edge, 100);
    // The window is shaped: its corners and the area beside the tail are cut away, the
    // tail itself is not.
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_FALSE(shape.contains(QPoint(balloon.width() - 1, balloon.height() - 1)));
    EXPECT_TRUE(shape.contains(tip + QPoint(0, -4)));
    EXPECT_FALSE(shape.contains(tip + QPoint(-12, -4)));
}

TEST(SpeechBalloon, SizesItselfToTheTextUpToItsWidthAndLines)
{
    SpeechBalloon shortBalloon;
    shortBalloon.startSpeech(QStringLiteral("Hi!"), figure);
    SpeechBalloon longBalloon;
    longBalloon.startSpeech(QStringLiteral("A very long speech indeed. ").repeated(40), figure);
    SpeechBalloon twoLines;
    twoLines.startSpeech(QStringLiteral("first line\nsecond line"), figure);

    // Each window is its body, its tail below it and the outline around both.
    EXPECT_LT(shortBalloon.width(), 100);
    EXPECT_LE(longBalloon.width(), SpeechBalloon::maxTextWidth + 20);
    EXPECT_GT(longBalloon.width(), SpeechBalloon::maxTextWidth - 40);
    const int lineHeight = twoLines.height() - shortBalloon.height();
    ASSERT_GT(lineHeight, 8);
    EXPECT_EQ(longBalloon.height(), shortBalloon.height() + (SpeechBalloon::maxLines - 1) * lineHeight);
}

TEST(SpeechBalloon, StaysWholeOnTheScreenBesideAFigureAtItsEdge)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QRect& atEdge : {QRect(screen.left(), screen.top() + 300, 128, 128),
                                QRect(screen.right() - 127, screen.top() + 300, 128, 128),
                                QRect(screen.left() + 300, screen.top(), 128, 128)}) {
        SpeechBalloon balloon;
        balloon.startSpeech(QStringLiteral("A sentence long enough to need the room. ").repeated(3), atEdge);
        EXPECT_TRUE(screen.contains(balloon.geometry())) << "balloon at " << balloon.x() << "," << balloon.y();
    }
}

TEST(SpeechBalloon, ScreenReadersFindItsWholeSentenceAndNothingOnceItHides)
{
    const QString sentence = QStringLiteral("You had set the alarm for: 7:05:00 PM.");
    SpeechBalloon balloon;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&balloon);
    ASSERT_NE(accessible, nullptr);
    for (const bool announced : {false, true}) {
        balloon.setAnnounced(announced);
        balloon.startSpeech(sentence, figure);
        balloon.show();
        // Read as a notification only when his voice does not say it.
        EXPECT_EQ(accessible->role(), announced ? QAccessible::AlertMessage : QAccessible::StaticText);
        EXPECT_EQ(accessible->text(QAccessible::Name), sentence);
        balloon.setShownLength(10);  // the words as they come do not change what it exposes
        EXPECT_EQ(accessible->text(QAccessible::Name), sentence);
        balloon.hide();
        EXPECT_EQ(accessible->text(QAccessible::Name), QString()) << "the last sentence lingers";
    }
}

} // namespace
