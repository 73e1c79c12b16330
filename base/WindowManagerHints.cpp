// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/WindowManagerHints.h"

#include "base/X11Connection.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

namespace vellori {

namespace {

// The Motif hints that window managers read from _MOTIF_WM_HINTS.
constexpr std::uint32_t hintFunctions = 1u << 0;
constexpr std::uint32_t hintDecorations = 1u << 1;
constexpr std::uint32_t functionClose = 1u << 5;
constexpr std::uint32_t decorationBorder = 1u << 1;
constexpr std::uint32_t decorationTitle = 1u << 3;

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

std::array<std::uint32_t, 5> motifHints(const QWidget& window, CloseBox closeBox)
{
    const bool titleBar = !(window.windowFlags() & Qt::FramelessWindowHint);
    std::uint32_t functions = 0;
    switch (closeBox) {
    case CloseBox::Shown:
        functions = functionClose;
        break;
    case CloseBox::Absent:
        break;
    }
    const std::uint32_t decorations = titleBar ? decorationBorder | decorationTitle : 0;
    return {hintFunctions | hintDecorations, functions, decorations, 0, 0};
}

// Brings a window back as soon as the window manager has minimised it. The window manager
// marks a window minimised before it unmaps it; asked to map it again in between, the
// request finds it still mapped and is lost, so the window is restored once it is unmapped.
class RestoreWhenMinimised final : public QObject {
public:
    explicit RestoreWhenMinimised(QWidget& window) : QObject(&window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::WindowStateChange:
            if (watched == &window_ && (window_.windowState() & Qt::WindowMinimized))
                restoreOnceHidden();
            break;
        case QEvent::Expose:
            if (restorePending_ && !isShown())
                QTimer::singleShot(0, this, [this] { restore(); });
            break;
        default:
            break;
        }
        return false;
    }

private:
    void restoreOnceHidden()
    {
        restorePending_ = true;
        if (!isShown()) {
            QTimer::singleShot(0, this, [this] { restore(); });
            return;
        }
        window_.windowHandle()->installEventFilter(this);  // installing again only moves it first
        // A window manager that keeps minimised windows mapped never hides this one.
        QTimer::singleShot(unmapAwaitedMs, this, [this] { restore(); });
    }

    bool isShown() const
    {
        const QWindow* handle = window_.windowHandle();
        return handle && handle->isExposed();
    }

    void restore()
    {
        if (!restorePending_)
            return;
        restorePending_ = false;
        window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
    }

    static constexpr int unmapAwaitedMs = 2000;
    QWidget& window_;
    bool restorePending_ = false;
};

} // namespace

void keepFromMinimising(QWidget& window)
{
    window.installEventFilter(new RestoreWhenMinimised(window));
}

void askForFixedWindow(QWidget& window, CloseBox closeBox)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const xcb_atom_t atom = internAtom(connection, "_MOTIF_WM_HINTS");
    if (atom == XCB_ATOM_NONE)
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const auto hints = motifHints(window, closeBox);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom, atom, 32,
                        static_cast<std::uint32_t>(hints.size()), hints.data());
    // No dialog type: a window manager lifts a dialog without a parent above its whole
    // group, Merlin's always-on-top window included.
    xcb_flush(connection);
}

void requestKeepAbove(const QWindow& window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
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
    message.type = internAtom(connection, "_NET_WM_STATE");
    message.data.data32[0] = addState;
    message.data.data32[1] = internAtom(connection, "_NET_WM_STATE_ABOVE");
    message.data.data32[2] = 0;
    message.data.data32[3] = sourceApplication;
    if (message.type == XCB_ATOM_NONE || message.data.data32[1] == XCB_ATOM_NONE)
        return;
    xcb_send_event(connection, false, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

} // namespace vellori
