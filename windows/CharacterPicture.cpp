// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/CharacterPicture.h"

#include "character/engine/CharacterLibrary.h"
#include "character/engine/CharacterPortrait.h"
#include "windows/Merlin.h"

namespace vellori {

// Hands the character that the library loads for merlin.file straight to the portrait renderer, so
// a failed load reaches the caller unhandled.
QPixmap characterPicture(CharacterLibrary& characterFiles, QSize size, qreal devicePixelRatio)
{
    return CharacterPortrait::render(characterFiles.load(merlin.file), size, devicePixelRatio);
}

} // namespace vellori
