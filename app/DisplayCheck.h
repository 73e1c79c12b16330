#pragma once
// Whether the graphical display the program will use can be reached. Qt aborts when it
// cannot; this finds out first, so the user gets a plain sentence and status 1.

#include <QString>

namespace vellori {

// Chooses X11 (XWayland on Wayland desktops) unless QT_QPA_PLATFORM names a platform, and
// returns what is wrong with the display, or an empty text when it answers.
QString checkDisplay();

} // namespace vellori
