// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Merlin's picture (the splash image, the About picture, the application icon), drawn from
// his character file as the shared library parsed it.

#include <QPixmap>
#include <QSize>

namespace vellori {

class CharacterLibrary;

// Throws PlatformError when the character file cannot be loaded.
QPixmap characterPicture(CharacterLibrary& characterFiles, QSize size, qreal devicePixelRatio);

} // namespace vellori
