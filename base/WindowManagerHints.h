// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Requests to the desktop's window manager that Qt does not make, or makes only when a
// window maps. On X11 they go to the window manager; elsewhere they do nothing.

class QWidget;
class QWindow;

namespace vellori {

enum class CloseBox { Shown, Absent };

// Asks the window manager to keep a window where the program put it: no moving, resizing,
// minimising or maximising, and a close function only where the window has a close box.
// Qt's own hints always allow moving; this replaces them.
void askForFixedWindow(QWidget& window, CloseBox closeBox);

// Some window managers offer minimising whatever the hints say (openbox does); the window
// comes straight back.
void keepFromMinimising(QWidget& window);

// Asks the window manager to keep a mapped window above the others. The state Qt sets
// before mapping is lost when a window is withdrawn and mapped again in quick succession,
// so it is asked again once the window is on screen.
void requestKeepAbove(const QWindow& window);

} // namespace vellori
