// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pictures the figure's window shows, made from poses. The last two are kept: a blink
// swaps between two, and standing still costs nothing if a pose shown a moment ago is
// neither drawn nor measured again.

#include <array>
#include <memory>
#include <optional>
#include <QImage>
#include <QRegion>

#include "character/engine/FigureRenderer.h"

namespace vellori {

class FigureFrames {
public:
    struct Frame {
        FigurePose pose;
        qreal ratio = 1;
        QImage image;
        QRegion shape;  // logical pixels
    };

    explicit FigureFrames(std::shared_ptr<const CharacterData> character);

    // The picture of `pose` at `ratio` device pixels per design pixel, on a screen of
    // `devicePixelRatio`; from now on it is the one on screen.
    const Frame& show(const FigurePose& pose, qreal ratio, qreal devicePixelRatio);
    // Whether `pose` at `ratio` would look other than the picture on screen: a part moved
    // by half a device pixel or more, or any other change of picture.
    bool looksChanged(const FigurePose& pose, qreal ratio);
    // Another size: nothing kept is of use.
    void forget();

private:
    FigureRenderer renderer_;
    std::array<std::optional<Frame>, 2> recent_;
    std::optional<FigurePose> onScreen_;
    qreal onScreenRatio_ = 0;
};

// The opaque area of `image` in logical pixels: where the window takes the mouse.
QRegion opaqueRegion(const QImage& image);

} // namespace vellori
