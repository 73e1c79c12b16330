// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the balloon goes beside the figure: above its head when there is room, else to
// one side, else below, always inside the screen, with the tail pointing at the figure.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace vellori {

// The edge of the balloon's body that the tail leaves from.
enum class TailSide { Bottom, Left, Right, Top };

struct BalloonPlacement {
    QRect body;      // global logical pixels
    TailSide tail = TailSide::Bottom;
    QPoint tip;      // where the tail ends, near the figure
    // The window: the body and the tail together.
    QRect frame() const { return body.united(QRect(tip, QSize(1, 1))); }
};

BalloonPlacement placeBalloon(const QSize& body, const QRect& figure, const QRect& screen,
                              int tailLength);

} // namespace vellori
