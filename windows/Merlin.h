// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's one character: the identifier every window's link knows him by and the
// file he is loaded from. Only the windows know him by name.

#include "character/CharacterLink.h"

namespace vellori {

inline const LinkedCharacter merlin{QStringLiteral("Merlin"), QStringLiteral("Merlin.acs")};

} // namespace vellori
