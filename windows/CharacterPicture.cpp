#include "windows/CharacterPicture.h"

namespace vellori {

QPixmap characterPicture(QSize size, qreal devicePixelRatio)
{
    // FIXME: draw the rest pose from the character file once the engine offers it.
    QPixmap picture(size * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    return picture;
}

} // namespace vellori
