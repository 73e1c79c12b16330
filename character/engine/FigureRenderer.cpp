// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/engine/FigureRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <QPainter>

namespace vellori {

namespace {

// Draws a posed figure from separately rasterized SVG parts. For each pose, place() combines every
// part's own transform, opacity and visibility with its parent's, and isDrawn() then decides which
// parts count. paint() walks them in z order and blits their cached images, while deviceShift()
// makes the same placement for two poses and measures the distance instead. Both get images
// through cachedPart(), which renders on demand for a single scale at a time. The placements and
// the cache are reused between calls, so one instance must not be used from two threads at once.
QTransform localTransform(const RigPart& part, const PartPose& pose)
{
    QTransform transform;
    // QTransform applies the last call first: the pivot goes to the origin, the part is scaled and
    // rotated there, then put back with the pose's offset. With pivot (10, 20), scale 2 and x
    // offset 5, the point (12, 20) becomes (2, 0), (4, 0) and finally (19, 20).
    transform.translate(part.pivot.x() + pose.x, part.pivot.y() + pose.y);
    transform.rotate(pose.rotation);
    transform.scale(pose.scaleX, pose.scaleY);
    transform.translate(-part.pivot.x(), -part.pivot.y());
    return transform;
}

bool contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

FigureRenderer::FigureRenderer(std::shared_ptr<const CharacterData> character)
    : character_(std::move(character))
    , svg_(character_->art)
{
    const auto& parts = character_->parts;
    // Part 0 is never drawn itself, but place() still passes its transform, opacity and visibility
    // on to its children.
    for (size_t index = 1; index < parts.size(); ++index)
        drawOrder_.push_back(int(index));
    // Stable, so parts of equal z keep their rig order: z values 5, 3, 5 for parts 1, 2, 3 give 2,
    // 1, 3.
    std::stable_sort(drawOrder_.begin(), drawOrder_.end(),
                     [&](int a, int b) { return parts[size_t(a)].z < parts[size_t(b)].z; });
    isMouth_.assign(parts.size(), false);
    isEyes_.assign(parts.size(), false);
    for (const auto& [viseme, indices] : character_->mouths) {
        for (int index : indices)
            isMouth_[size_t(index)] = true;
    }
    for (int index : character_->eyesOpen)
        isEyes_[size_t(index)] = true;
    for (int index : character_->eyesClosed)
        isEyes_[size_t(index)] = true;
    cache_.resize(parts.size());
}

QImage FigureRenderer::render(const FigurePose& pose, qreal devicePixelRatio)
{
    const QSize pixels = (QSizeF(character_->size) * devicePixelRatio).toSize();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(devicePixelRatio, devicePixelRatio);
    paint(painter, pose, devicePixelRatio);
    painter.end();
    // Set only after painting: QPainter would otherwise apply the ratio itself, on top of the
    // scale above.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

bool FigureRenderer::isShown(int index, const FigurePose& pose) const
{
    // Mouths are tested first, so a part listed as both mouth and eyes follows the mouth.
    if (isMouth_[size_t(index)])
        return contains(character_->mouths.at(pose.mouth), index);
    if (isEyes_[size_t(index)])
        return contains(pose.eyesClosed ? character_->eyesClosed : character_->eyesOpen, index);
    return true;
}

void FigureRenderer::place(const FigurePose& pose, Placement& placement) const
{
    const auto& parts = character_->parts;
    placement.world.resize(parts.size());
    placement.opacity.resize(parts.size());
    placement.visible.resize(parts.size());
    // Parents come first in the rig, so one pass resolves the whole hierarchy.
    for (size_t index = 0; index < parts.size(); ++index) {
        const PartPose& partPose = pose.parts[index];
        const QTransform local = localTransform(parts[index], partPose);
        const int parent = parts[index].parent;
        // The left factor applies first, so a part moves in its own space and then with its
        // parent.
        placement.world[index] = parent < 0 ? local : local * placement.world[size_t(parent)];
        placement.opacity[index] = partPose.opacity * (parent < 0 ? 1.0 : placement.opacity[size_t(parent)]);
        placement.visible[index] = partPose.visible && (parent < 0 || placement.visible[size_t(parent)]);
    }
}

bool FigureRenderer::isDrawn(int index, const FigurePose& pose, const Placement& placement) const
{
    const size_t slot = size_t(index);
    return placement.visible[slot] && placement.opacity[slot] > 0.004 && isShown(index, pose);
}

void FigureRenderer::paint(QPainter& painter, const FigurePose& pose, qreal scale)
{
    place(pose, placement_);
    const QTransform base = painter.worldTransform();
    const qreal baseOpacity = painter.opacity();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int index : drawOrder_) {
        if (!isDrawn(index, pose, placement_))
            continue;
        // The reference holds only until the next cachedPart() call, which may evict this part.
        const CachedPart& part = cachedPart(index, scale);
        if (part.image.isNull())
            continue;
        // Set outright from base for each part, so no part inherits the transform of the one drawn
        // before it.
        painter.setWorldTransform(placement_.world[size_t(index)] * base);
        painter.setOpacity(baseOpacity * placement_.opacity[size_t(index)]);
        painter.drawImage(part.area, part.image);
    }
    painter.setWorldTransform(base);
    painter.setOpacity(baseOpacity);
}

double FigureRenderer::deviceShift(const FigurePose& from, const FigurePose& to, qreal scale)
{
    constexpr double visibleFade = 1.0 / 128;
    place(from, placement_);
    place(to, otherPlacement_);
    double longest = 0;
    for (int index : drawOrder_) {
        const size_t slot = size_t(index);
        const bool drawnBefore = isDrawn(index, from, placement_);
        if (drawnBefore != isDrawn(index, to, otherPlacement_)
            || (drawnBefore && std::abs(placement_.opacity[slot] - otherPlacement_.opacity[slot]) >= visibleFade))
            return std::numeric_limits<double>::infinity();
        if (!drawnBefore)
            continue;
        // Copied, not referenced, and looked up through the cache, so measuring can render a part
        // and marks it as recently used.
        const QRectF area = cachedPart(index, scale).area;
        for (const QPointF corner : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()}) {
            const QPointF travel = otherPlacement_.world[slot].map(corner) - placement_.world[slot].map(corner);
            // The difference of two affine transforms is largest at a corner, so four points
            // suffice. A shift of 0.2 art units at scale 2 counts as 0.4 device pixels.
            longest = std::max(longest, std::hypot(travel.x(), travel.y()) * scale);
        }
    }
    return longest;
}

const FigureRenderer::CachedPart& FigureRenderer::cachedPart(int index, qreal scale)
{
    // Images fit one scale only, so a caller that alternates between two scales renders everything
    // afresh each time.
    if (scale != cachedScale_) {
        for (auto& part : cache_)
            part.reset();
        cachedBytes_ = 0;
        cachedScale_ = scale;
    }
    auto& slot = cache_[size_t(index)];
    if (!slot) {
        auto part = std::make_unique<CachedPart>();
        renderPart(*part, index, scale);
        // The new part is not in its slot yet, so it cannot be chosen for eviction, and its bytes
        // are counted only afterwards.
        makeRoomFor(part->image.sizeInBytes());
        cachedBytes_ += part->image.sizeInBytes();
        slot = std::move(part);
    }
    slot->lastDrawn = ++drawCount_;
    return *slot;
}

void FigureRenderer::makeRoomFor(qsizetype bytes)
{
    // Least recently drawn first; a part drawn earlier in this frame is already painted.
    while (cachedBytes_ + bytes > cacheBudgetBytes) {
        std::unique_ptr<CachedPart>* oldest = nullptr;
        for (auto& part : cache_) {
            if (part && (!oldest || part->lastDrawn < (*oldest)->lastDrawn))
                oldest = &part;
        }
        if (!oldest)
            return;  // alone over the budget: it is kept until the next part comes
        cachedBytes_ -= (*oldest)->image.sizeInBytes();
        oldest->reset();
    }
}

void FigureRenderer::renderPart(CachedPart& part, int index, qreal scale)
{
    const QString id = character_->parts[size_t(index)].id;
    // Art far outside the figure can never be seen; bounding it also bounds memory.
    const QSizeF size = character_->size;
    // Half a figure of margin on each side: 100x200 art reaches from (-50, -100) to (150, 300).
    const QRectF reachable(-size.width() / 2, -size.height() / 2, size.width() * 2, size.height() * 2);
    const QRectF bounds = svg_.boundsOnElement(id);
    // The image stays null, which paint() skips; the empty entry is still cached, so the bounds
    // are not looked up again.
    if (!bounds.isValid() || !bounds.intersects(reachable))
        return;
    // Snap to the device pixel grid so that a part at rest lands exactly on pixels.
    const QRectF clipped = bounds.intersected(reachable);
    // At scale 2, a part from 10.3 to 20.6 starts at floor(20.6) / 2 = 10 and takes ceil(21.2) + 1
    // = 23 pixels, an area 11.5 wide. The extra pixel leaves room for a soft edge.
    const QPointF origin(std::floor(clipped.left() * scale) / scale, std::floor(clipped.top() * scale) / scale);
    const QSize pixels(int(std::ceil((clipped.right() - origin.x()) * scale)) + 1,
                       int(std::ceil((clipped.bottom() - origin.y()) * scale)) + 1);
    part.area = QRectF(origin, QSizeF(pixels) / scale);
    part.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    part.image.fill(Qt::transparent);
    QPainter painter(&part.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    painter.translate(-origin);
    painter.setClipRect(clipped);
    // The full bounds are passed, not the clipped ones, which would squeeze the whole element into
    // the visible piece.
    svg_.render(&painter, id, bounds);
}

} // namespace vellori
