// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the desktop shows a companion's window: on every workspace (sticky), and never as
// an entry of a taskbar or a pager. On X11 these are the window-manager hints standard's
// _NET_WM_DESKTOP and _NET_WM_STATE; elsewhere nothing is asked.

class QWindow;

namespace vellori {

// Before the window maps, the property is enough; once mapped, the window manager has to
// be asked. Calling it at both moments is safe.
void showOnAllWorkspaces(const QWindow& window);

// Taskbars and pagers read the state, not the window type: a utility window is listed
// unless it says so. Same two moments as above; the window manager drops the state when
// the window is withdrawn, so it is asked again at every showing.
void keepOutOfTaskbarAndPager(const QWindow& window);

} // namespace vellori
