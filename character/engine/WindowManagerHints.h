#pragma once
// Requests to the desktop's window manager that Qt makes only when a window maps.

class QWindow;

namespace vellori {

// Asks the window manager to keep a mapped window above the others. The state Qt sets
// before mapping is lost when a window is withdrawn and mapped again in quick succession,
// so it is asked again once the window is on screen. Without X11 or a window manager that
// honours it, nothing happens.
void requestKeepAbove(const QWindow& window);

} // namespace vellori
