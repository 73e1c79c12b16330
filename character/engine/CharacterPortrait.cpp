// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/engine/CharacterPortrait.h"

#include <QPainter>

#include "character/engine/FigureRenderer.h"

namespace vellori {

// Renders the character's rest pose off screen: the image is allocated in device pixels, the
// painter then works in logical pixels and finally in art units, and a temporary FigureRenderer
// paints into it.
QPixmap CharacterPortrait::render(std::shared_ptr<const CharacterData> character, QSize size, qreal devicePixelRatio)
{
    QImage image((QSizeF(size) * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QSizeF art = character->size;
    // The smaller ratio fits both sides: 100x200 art in 64x64 gives 0.32, so 32x64 with 16 free
    // pixels left and right.
    const qreal scale = std::min(size.width() / art.width(), size.height() / art.height());
    QPainter painter(&image);
    painter.scale(devicePixelRatio, devicePixelRatio);
    painter.translate((size.width() - art.width() * scale) / 2, (size.height() - art.height() * scale) / 2);
    painter.scale(scale, scale);
    FigureRenderer renderer(character);
    renderer.paint(painter, FigurePose::rest(*character), scale * devicePixelRatio);
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

} // namespace vellori
