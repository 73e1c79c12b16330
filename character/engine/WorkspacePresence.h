// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Asks the window manager to show a window on every workspace (sticky). On X11 this is
// the window-manager hints standard's _NET_WM_DESKTOP of all desktops; elsewhere nothing.

class QWindow;

namespace vellori {

// Before the window maps, the property is enough; once mapped, the window manager has to
// be asked. Calling it at both moments is safe.
void showOnAllWorkspaces(const QWindow& window);

} // namespace vellori
