// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's own connection to the X server, for the few requests Qt does not make.

struct xcb_connection_t;

namespace vellori {

// Null when the application does not run on X11.
xcb_connection_t* x11Connection();

} // namespace vellori
