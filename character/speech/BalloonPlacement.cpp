// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/speech/BalloonPlacement.h"

#include <algorithm>

namespace vellori {

namespace {

// Keeps the tail's root clear of the body's rounded corners.
constexpr int cornerClearance = 16;

// std::clamp is undefined when low exceeds high, which happens when the thing to place is larger
// than its room; low wins then.
int clampInto(int value, int low, int high)
{
    return high < low ? low : std::clamp(value, low, high);
}

// Moves `body` inside `screen` as far as it can go (its top-left wins if it is larger).
QRect keptOnScreen(QRect body, const QRect& screen)
{
    // QRect's right() is the last pixel inside, hence the + 1: on a screen from 0 to 1919, a body
    // 300 wide may start at 1620 at most.
    body.moveLeft(clampInto(body.left(), screen.left(), screen.right() - body.width() + 1));
    body.moveTop(clampInto(body.top(), screen.top(), screen.bottom() - body.height() + 1));
    return body;
}

BalloonPlacement above(const QSize& size, const QRect& figure, const QRect& screen, int tail)
{
    QRect body(QPoint(figure.center().x() - size.width() / 2, figure.top() - tail - size.height()),
               size);
    body = keptOnScreen(body, screen);
    // The tip follows the figure's centre, not the body's, so a body pushed in from the screen's
    // edge still points at the figure until the corner clearance stops it.
    const int tipX = clampInto(figure.center().x(), body.left() + cornerClearance,
                               body.right() - cornerClearance);
    return {body, TailSide::Bottom, {tipX, body.bottom() + tail}};
}

BalloonPlacement below(const QSize& size, const QRect& figure, const QRect& screen, int tail)
{
    // With the figure's bottom at 499 and a tail of 20, the body starts at 520 and the tip is at
    // 500, the first row under the figure.
    QRect body(QPoint(figure.center().x() - size.width() / 2, figure.bottom() + tail + 1), size);
    body = keptOnScreen(body, screen);
    const int tipX = clampInto(figure.center().x(), body.left() + cornerClearance,
                               body.right() - cornerClearance);
    return {body, TailSide::Top, {tipX, body.top() - tail}};
}

BalloonPlacement beside(const QSize& size, const QRect& figure, const QRect& screen, int tail,
                        TailSide side)
{
    // Level with the upper part of the figure, where the head is.
    const int headY = figure.top() + figure.height() / 4;
    // `side` names the body's edge, not the figure's: a tail on the left edge puts the body to the
    // right of the figure.
    const int left = side == TailSide::Left ? figure.right() + tail + 1
                                            : figure.left() - tail - size.width();
    QRect body = keptOnScreen(QRect(QPoint(left, headY - size.height() / 2), size), screen);
    // Taken after the body was moved, so that the tip stays within its edge even when the head's
    // level lies outside it.
    const int tipY = clampInto(headY, body.top() + cornerClearance, body.bottom() - cornerClearance);
    const int tipX = side == TailSide::Left ? body.left() - tail : body.right() + tail;
    return {body, side, {tipX, tipY}};
}

} // namespace

BalloonPlacement placeBalloon(const QSize& body, const QRect& figure, const QRect& screen,
                              int tailLength)
{
    // Each test looks along one axis only; what sticks out across it is put right by keptOnScreen.
    // A body that just touches the edge still fits: a figure ending at 1500, a tail of 20 and a
    // width of 399 reach 1919, the last column of a screen 1920 wide.
    const bool roomAbove = figure.top() - tailLength - body.height() >= screen.top();
    const bool roomRight = figure.right() + tailLength + body.width() <= screen.right();
    const bool roomLeft = figure.left() - tailLength - body.width() >= screen.left();
    const bool roomBelow = figure.bottom() + tailLength + body.height() <= screen.bottom();
    if (roomAbove)
        return above(body, figure, screen, tailLength);
    if (roomRight)
        return beside(body, figure, screen, tailLength, TailSide::Left);
    if (roomLeft)
        return beside(body, figure, screen, tailLength, TailSide::Right);
    if (roomBelow)
        return below(body, figure, screen, tailLength);
    // No room anywhere: over the figure's head is the least bad, inside the screen.
    return above(body, figure, screen, tailLength);
}

} // namespace vellori
