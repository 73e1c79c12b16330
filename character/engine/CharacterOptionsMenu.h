// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Merlin's options as entries of his right-click menu: his voice (aloud or not, which voice
// of which engine, its pitch, and a try of it), sound effects on or off, and a choice of
// voice volume and speed, each showing the current setting.

#include <functional>

#include "character/engine/CharacterOptions.h"

class QMenu;

namespace vellori {

// Adds the entries to `menu`; choosing one hands `chosen` the options it makes. "Try" in
// the voice's submenu calls `tryVoice`.
void addOptionEntries(QMenu& menu, const CharacterOptions& current,
                      const std::function<void(const CharacterOptions&)>& chosen,
                      const std::function<void()>& tryVoice = {});

} // namespace vellori
