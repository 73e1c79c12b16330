// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Merlin's manners as entries of his right-click menu: quiet mode, stepping aside for a
// full-screen window, his size, and starting with the desktop session.

#include <functional>

#include "character/engine/CharacterOptions.h"

class QMenu;

namespace vellori {

struct MannerChoices {
    std::function<void(const CharacterOptions&)> optionsChosen;
    // The autostart entry: whether it is on now, and the user's wish to change it.
    bool startsWithDesktop = false;
    std::function<void(bool)> startWithDesktopChosen;
};

void addMannerEntries(QMenu& menu, const CharacterOptions& current, const MannerChoices& choices);

// "1.5x" for 150 percent.
QString sizeLabel(int percent);

} // namespace vellori
