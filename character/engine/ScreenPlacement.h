// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the figure may stand among the screens: whole on one screen when the program
// places him, at least half of him on a screen when the user drags him, and the screen
// layout that the windows' own points assume.

#include <iterator>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace vellori {

// The screen (of `screens`, available areas) that holds most of `frame`, or the nearest
// one when none holds any of it. `screens` must not be empty.
QRect nearestScreen(const QRect& frame, const QList<QRect>& screens);

// Where a frame of `size` with its top-left asked at `topLeft` may stand on `available`.
QPoint clampToScreen(QPoint topLeft, QSize size, const QRect& available);

// Where a frame dragged to `frame` may stand: at least half of it on one of `screens`,
// moved as little as that takes.
QPoint keepHalfOnScreen(const QRect& frame, const QList<QRect>& screens);

// The areas of every screen that windows may use, the primary screen's first.
QList<QRect> availableScreens();

// Where a frame at `frame` goes when the screens change: whole on the nearest screen, or
// where it is when that holds it already.
QPoint bringOntoScreens(const QRect& frame, const QList<QRect>& screens);

// The windows open centred on the screen, and the points a window gives the figure were
// laid out for a screen of `layoutScreen`: on another screen they move with the centre,
// so he stands where the layout puts him beside the windows.
QPoint fromLayoutPoint(QPoint point, QSize layoutScreen, const QRect& screen);

// The largest of `factors` at which a figure of `designSize` fits on `screen`; the
// smallest factor when none does. `factors` is in ascending order and not empty.
template <typename Factors>
double fittingFactor(double wanted, QSize designSize, const QRect& screen, const Factors& factors)
{
    double chosen = *std::begin(factors);
    for (const double factor : factors) {
        if (factor <= wanted && designSize.width() * factor <= screen.width() && designSize.height() * factor <= screen.height())
            chosen = factor;
    }
    return chosen;
}

} // namespace vellori
