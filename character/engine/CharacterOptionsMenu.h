// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Merlin's options as entries of his right-click menu: voice and sound effects on or off,
// and a choice of voice volume and speed, each showing the current setting.

#include <functional>

#include "character/engine/CharacterOptions.h"

class QMenu;

namespace vellori {

// Adds the entries to `menu`; choosing one hands `chosen` the options it makes.
void addOptionEntries(QMenu& menu, const CharacterOptions& current,
                      const std::function<void(const CharacterOptions&)>& chosen);

} // namespace vellori
