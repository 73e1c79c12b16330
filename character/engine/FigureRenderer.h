// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Draws a posed figure: each part of the art is rendered once per scale and cached, so a
// frame is only a few transformed image blits. The cache has a byte budget that no file
// can raise: past it, the parts least recently drawn are rendered again when needed.

#include <memory>
#include <vector>
#include <QImage>
#include <QRectF>
#include <QSvgRenderer>
#include <QTransform>

#include "character/engine/PoseTimeline.h"

class QPainter;

namespace vellori {

class FigureRenderer {
public:
    explicit FigureRenderer(std::shared_ptr<const CharacterData> character);

    // A transparent image of the character's size times `devicePixelRatio`.
    QImage render(const FigurePose& pose, qreal devicePixelRatio);
    // Paints into `painter`, whose coordinates are the art's, scaled by `scale` on the device.
    void paint(QPainter& painter, const FigurePose& pose, qreal scale);
    // How far the picture moves between two poses drawn at `scale`: the longest way any
    // corner of a drawn part travels, in device pixels. Another picture (a part shown or
    // hidden, another mouth, the eyes, a fade) is infinitely far.
    double deviceShift(const FigurePose& from, const FigurePose& to, qreal scale);

    static constexpr qsizetype cacheBudgetBytes = 24 * 1024 * 1024;
    qsizetype cachedBytes() const { return cachedBytes_; }

private:
    // Where each part lies, how opaque and whether visible, parents before children.
    struct Placement {
        std::vector<QTransform> world;
        std::vector<double> opacity;
        std::vector<bool> visible;
    };
    struct CachedPart {
        QImage image;
        QRectF area;  // where the image lies in art coordinates
        quint64 lastDrawn = 0;
    };
    const CachedPart& cachedPart(int index, qreal scale);
    void renderPart(CachedPart& part, int index, qreal scale);
    void makeRoomFor(qsizetype bytes);
    bool isShown(int index, const FigurePose& pose) const;
    bool isDrawn(int index, const FigurePose& pose, const Placement& placement) const;
    void place(const FigurePose& pose, Placement& placement) const;

    std::shared_ptr<const CharacterData> character_;
    QSvgRenderer svg_;
    std::vector<int> drawOrder_;
    std::vector<bool> isMouth_;
    std::vector<bool> isEyes_;
    qreal cachedScale_ = 0;
    std::vector<std::unique_ptr<CachedPart>> cache_;
    qsizetype cachedBytes_ = 0;
    quint64 drawCount_ = 0;
    Placement placement_;
    Placement otherPlacement_;
};

} // namespace vellori
