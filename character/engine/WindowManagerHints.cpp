/*
 * Asks the window manager to keep a window on top, over the X11 connection Qt already holds. The
 * atoms are looked up by name first, then a client message goes to the root window, where window
 * managers listen. Without a connection, a screen or one of the atoms, it returns before sending.
 */
#include "character/engine/WindowManagerHints.h"

#include <cstdlib>
#include <cstring>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QWindow>
#include <xcb/xcb.h>

namespace vellori {

namespace {

// Waits for the server's answer. A failed request gives no reply and so no atom; the reply is
// allocated by xcb and must be freed here.
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

} // namespace

void requestKeepAbove(const QWindow& window)
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return;
    // The client message of the window-manager hints standard: add _NET_WM_STATE_ABOVE.
    constexpr uint32_t addState = 1;
    constexpr uint32_t sourceApplication = 1;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window.winId());
    message.type = atom(connection, "_NET_WM_STATE");
    message.data.data32[0] = addState;
    message.data.data32[1] = atom(connection, "_NET_WM_STATE_ABOVE");
    // The message has room for a second state; 0 says there is none.
    message.data.data32[2] = 0;
    message.data.data32[3] = sourceApplication;
    if (message.type == XCB_ATOM_NONE || message.data.data32[1] == XCB_ATOM_NONE)
        return;
    // The two masks direct the event to the client that manages the root window's children.
    xcb_send_event(connection, false, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // xcb buffers its output, so without this the request could wait until something else is sent.
    xcb_flush(connection);
}

} // namespace vellori
