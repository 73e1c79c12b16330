// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/engine/ScreenPlacement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <QGuiApplication>
#include <QScreen>

namespace vellori {

namespace {

// Squared distance between two rectangles; 0 when they touch or overlap.
qint64 gapBetween(const QRect& a, const QRect& b)
{
    // For each axis at most one of the two differences is positive, and none is when the ranges
    // overlap, so the 0 stands for no gap along that axis.
    const qint64 dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const qint64 dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

qint64 overlapArea(const QRect& a, const QRect& b)
{
    const QRect common = a.intersected(b);
    // Widened before the multiplication, so the area of large rectangles does not overflow an int.
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

// std::clamp is undefined when the bounds are crossed; here the low bound wins instead.
int clampedTo(int value, int low, int high)
{
    return high < low ? low : std::clamp(value, low, high);
}

// The top-left nearest `frame` at which at least `shown` pixels of each side lie on `screen`.
QPoint keepShown(const QRect& frame, const QRect& screen, QSize shown)
{
    // A frame 200 wide that must show 142 pixels on a screen from 0 to 999 may have its left edge
    // from 0 + 142 - 200 = -58 to 999 + 1 - 142 = 858. The 1 is there because QRect::right() is
    // the last pixel inside.
    return QPoint(clampedTo(frame.x(), screen.left() + shown.width() - frame.width(), screen.right() + 1 - shown.width()),
                  clampedTo(frame.y(), screen.top() + shown.height() - frame.height(), screen.bottom() + 1 - shown.height()));
}

qint64 squaredDistance(QPoint a, QPoint b)
{
    const qint64 dx = a.x() - b.x();
    const qint64 dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

} // namespace

QPoint clampToScreen(QPoint topLeft, QSize size, const QRect& available)
{
    // The lower bound is applied last, so a frame larger than the area keeps its left and top
    // edges visible and runs over on the right and bottom.
    const int x = std::max(available.left(), std::min(topLeft.x(), available.right() + 1 - size.width()));
    const int y = std::max(available.top(), std::min(topLeft.y(), available.bottom() + 1 - size.height()));
    return QPoint(x, y);
}

QList<QRect> availableScreens()
{
    QList<QRect> areas;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    }
    // The list is never empty, which nearestScreen() depends on.
    if (areas.isEmpty())
        areas.append(QRect(0, 0, 1024, 768));
    return areas;
}

QRect nearestScreen(const QRect& frame, const QList<QRect>& screens)
{
    const QRect* best = &screens.front();
    qint64 bestOverlap = -1;
    qint64 bestGap = std::numeric_limits<qint64>::max();
    for (const QRect& screen : screens) {
        const qint64 overlap = overlapArea(frame, screen);
        const qint64 gap = gapBetween(frame, screen);
        // The starting overlap of -1 makes the first screen the initial choice. The gap decides
        // only while no screen overlaps the frame, and a tie keeps the earlier screen.
        if (overlap > bestOverlap || (overlap == 0 && bestOverlap == 0 && gap < bestGap)) {
            best = &screen;
            bestOverlap = overlap;
            bestGap = gap;
        }
    }
    return *best;
}

QPoint keepHalfOnScreen(const QRect& frame, const QList<QRect>& screens)
{
    // Seven tenths of each side on screen is at least half of his area.
    const QSize shown(int(std::ceil(frame.width() * 0.71)), int(std::ceil(frame.height() * 0.71)));
    QPoint best = frame.topLeft();
    qint64 bestMove = std::numeric_limits<qint64>::max();
    // Each screen offers its nearest allowed place and the shortest move wins. A frame already
    // shown well enough on one screen has a move of 0 and stays put.
    for (const QRect& screen : screens) {
        const QPoint place = keepShown(frame, screen, shown);
        const qint64 move = squaredDistance(place, frame.topLeft());
        if (move < bestMove) {
            best = place;
            bestMove = move;
        }
    }
    return best;
}

QPoint bringOntoScreens(const QRect& frame, const QList<QRect>& screens)
{
    for (const QRect& screen : screens) {
        if (screen.contains(frame))
            return frame.topLeft();
    }
    const QRect screen = nearestScreen(frame, screens);
    // Asks for the whole frame, or for as much as the screen can hold. A frame 1200 wide on a
    // screen 1000 wide starting at 0 may then lie from -200 to 0, covering the screen's full
    // width.
    return keepShown(frame, screen, frame.size().boundedTo(screen.size()));
}

// Keeps the point's offset from the centre: (100, 100) in a 640 by 480 layout becomes (740, 400)
// on a 1920 by 1080 screen at the origin. The result is not clamped to the screen.
QPoint fromLayoutPoint(QPoint point, QSize layoutScreen, const QRect& screen)
{
    const QPoint layoutCentre(layoutScreen.width() / 2, layoutScreen.height() / 2);
    return point - layoutCentre + QPoint(screen.x() + screen.width() / 2, screen.y() + screen.height() / 2);
}

} // namespace vellori
