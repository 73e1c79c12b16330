// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/engine/WorkspacePresence.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <QWindow>
#include <xcb/xcb.h>

#include "base/X11Connection.h"

namespace vellori {

namespace {

constexpr std::uint32_t allDesktops = 0xFFFFFFFFu;

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

} // namespace

void showOnAllWorkspaces(const QWindow& window)
{
    xcb_connection_t* connection = x11Connection();
    const xcb_screen_t* screen = connection ? xcb_setup_roots_iterator(xcb_get_setup(connection)).data : nullptr;
    const xcb_atom_t desktop = connection ? atomNamed(connection, "_NET_WM_DESKTOP") : XCB_ATOM_NONE;
    if (!screen || desktop == XCB_ATOM_NONE)
        return;
    const auto id = xcb_window_t(window.winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    constexpr std::uint32_t sourceApplication = 1;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = desktop;
    message.data.data32[0] = allDesktops;
    message.data.data32[1] = sourceApplication;
    xcb_send_event(connection, false, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

} // namespace vellori
