// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Typed text shown among the program's own words keeps its direction to itself: wrapped in
// a first-strong isolate, its direction marks cannot reorder the words around it.

#include <QString>

namespace vellori {

// FSI + typed + PDI, with the typed text's own isolates balanced so that the closing PDI
// is the one that matches; text that cannot reorder anything is returned as typed.
QString isolatedTyped(const QString& typed);

} // namespace vellori
