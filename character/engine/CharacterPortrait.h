// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A still picture of a character in its rest pose, for the splash and the program icon.

#include <memory>
#include <QPixmap>
#include <QSize>

#include "character/engine/CharacterData.h"

namespace vellori {

class CharacterPortrait {
public:
    // The figure is fitted into `size` (logical pixels, aspect kept, centred) at
    // `devicePixelRatio`.
    static QPixmap render(std::shared_ptr<const CharacterData> character, QSize size, qreal devicePixelRatio = 1.0);
};

} // namespace vellori
