// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/X11Connection.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

namespace vellori {

// Looks the connection up through Qt afresh on each call, giving null also while no application
// object exists.
xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace vellori
