#pragma once
// Asks the window manager to keep a window where the program put it: no moving, resizing,
// minimising or maximising, and a close function only where the window has a close box.
// Qt's own hints always allow moving; on X11 this replaces them. Elsewhere it does nothing.

class QWidget;

namespace vellori {

enum class CloseBox { Shown, Absent };

void askForFixedWindow(QWidget& window, CloseBox closeBox);

// Some window managers offer minimising whatever the hints say (openbox does); the window
// comes straight back.
void keepFromMinimising(QWidget& window);

} // namespace vellori
