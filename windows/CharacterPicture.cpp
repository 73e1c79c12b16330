// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/CharacterPicture.h"

#include "character/engine/CharacterPortrait.h"

namespace vellori {

QPixmap characterPicture(QSize size, qreal devicePixelRatio)
{
    return CharacterPortrait::render(QStringLiteral("Merlin.acs"), size, devicePixelRatio);
}

} // namespace vellori
