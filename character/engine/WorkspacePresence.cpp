// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/engine/WorkspacePresence.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <QWindow>
#include <xcb/xcb.h>

#include "base/X11Connection.h"

namespace vellori {

namespace {

constexpr std::uint32_t allDesktops = 0xFFFFFFFFu;

// Costs a round trip to the server; a failed lookup gives XCB_ATOM_NONE, which the callers test
// before they use it.
xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// Accepts a missing connection and gives null for it, so callers can test the screen alone.
const xcb_screen_t* firstScreen(xcb_connection_t* connection)
{
    return connection ? xcb_setup_roots_iterator(xcb_get_setup(connection)).data : nullptr;
}

// Window managers take such requests from the root window, not from the window concerned, which is
// why the message itself names its window. The flush sends it out at once.
void sendToRoot(xcb_connection_t* connection, const xcb_screen_t& screen, const xcb_client_message_event_t& message)
{
    xcb_send_event(connection, false, screen.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

// The states already on the window, so that adding ours keeps what Qt set (on top).
std::vector<xcb_atom_t> statesOf(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    // The length counts 32-bit units, so at most 64 states are read.
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 64);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    std::vector<xcb_atom_t> states;
    // A property that was never set comes back with another type, which leaves the list empty.
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The length is in bytes and an atom takes four: 12 bytes are 3 states.
        states.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return states;
}

// Only a window known to be mapped counts: a failed query reads as unmapped. A window that is
// mapped inside an unmapped parent still counts as mapped.
bool isMapped(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* reply
        = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    const bool mapped = reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(reply);
    return mapped;
}

} // namespace

// Works before and after mapping: the states are written into the property while the window is
// unmapped, and the client message is sent in both cases. It gives up before changing anything if
// one of the three atoms is missing.
void keepOutOfTaskbarAndPager(const QWindow& window)
{
    xcb_connection_t* connection = x11Connection();
    const xcb_screen_t* screen = firstScreen(connection);
    if (!screen)
        return;
    const xcb_atom_t state = atomNamed(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atomNamed(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = atomNamed(connection, "_NET_WM_STATE_SKIP_PAGER");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE || skipPager == XCB_ATOM_NONE)
        return;
    // QWindow::winId() creates the native window if there is none yet, so there is an id to set
    // the property on even before the first show.
    const auto id = xcb_window_t(window.winId());
    // The property is the window's own only until it maps; then it is the window manager's.
    if (!isMapped(connection, id)) {
        std::vector<xcb_atom_t> states = statesOf(connection, id, state);
        for (const xcb_atom_t skip : {skipTaskbar, skipPager})
            if (std::find(states.begin(), states.end(), skip) == states.end())
                states.push_back(skip);
        // Replaces the whole list, which is why the present states were read and merged first;
        // writing just the two new ones would drop the rest.
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            std::uint32_t(states.size()), states.data());
    }
    constexpr std::uint32_t addState = 1;
    constexpr std::uint32_t sourceApplication = 1;
    // One state message carries up to two states, so both skips travel together in slots 1 and 2,
    // with the sender's kind after them.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = state;
    message.data.data32[0] = addState;
    message.data.data32[1] = skipTaskbar;
    message.data.data32[2] = skipPager;
    message.data.data32[3] = sourceApplication;
    sendToRoot(connection, *screen, message);
}

void showOnAllWorkspaces(const QWindow& window)
{
    xcb_connection_t* connection = x11Connection();
    const xcb_screen_t* screen = firstScreen(connection);
    // The atom lookup needs a live connection, so it is skipped without one; firstScreen() makes
    // that check itself.
    const xcb_atom_t desktop = connection ? atomNamed(connection, "_NET_WM_DESKTOP") : xcb_atom_t{XCB_ATOM_NONE};
    if (!screen || desktop == XCB_ATOM_NONE)
        return;
    const auto id = xcb_window_t(window.winId());
    // The property serves a window manager that reads it when the window maps, the message below
    // one that already manages the window. A window has a single desktop value, so there is
    // nothing to merge as there is with the states.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    constexpr std::uint32_t sourceApplication = 1;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = desktop;
    // This message is laid out differently from the state message: the desktop comes first and the
    // sender's kind follows it directly.
    message.data.data32[0] = allDesktops;
    message.data.data32[1] = sourceApplication;
    sendToRoot(connection, *screen, message);
}

} // namespace vellori
