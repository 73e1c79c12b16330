// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/engine/FullScreenWatch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <xcb/xcb.h>

#include "base/X11Connection.h"

namespace vellori {

namespace {

// Keeps the logical rectangle of the active X11 window while that window's state lists full
// screen. The constructor looks up the atoms, subscribes to property changes on the root window,
// installs the event filter and reads the starting state. A change on the root moves the
// subscription to the newly active window, while a state change on that window only rereads it.
// Both paths end in update(), which emits changed() when the rectangle differs from the stored
// one.
template <typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> owned(Reply* reply)
{
    return {reply, &std::free};
}

// Waits for the server's answer. The 0 asks for the atom to be created if it does not exist yet,
// so XCB_ATOM_NONE comes back only when the request fails.
xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name)
{
    const auto reply = owned(xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Adds property changes to what this client hears from `window`, or takes them away,
// keeping the rest. Tells whether it heard them before.
bool listenToProperties(xcb_connection_t* connection, xcb_window_t window, bool listen)
{
    const auto attributes = owned(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    if (!attributes)
        return false;  // gone already
    // Setting an event mask replaces this client's whole mask on the window, so the new one is
    // built from the current bits to keep what others on this connection asked for.
    std::uint32_t mask = attributes->your_event_mask;
    const bool heard = mask & XCB_EVENT_MASK_PROPERTY_CHANGE;
    if (heard == listen)
        return heard;
    mask = listen ? mask | XCB_EVENT_MASK_PROPERTY_CHANGE : mask & ~std::uint32_t(XCB_EVENT_MASK_PROPERTY_CHANGE);
    // The window may go at any moment: its error is no fault of ours and is not reported.
    const xcb_void_cookie_t cookie = xcb_change_window_attributes_checked(connection, window, XCB_CW_EVENT_MASK, &mask);
    xcb_discard_reply(connection, cookie.sequence);
    return heard;
}

} // namespace

FullScreenWatch::FullScreenWatch(QObject* parent) : QObject(parent), connection_(x11Connection())
{
    if (!connection_)
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    if (!screen)
        return;
    root_ = screen->root;
    activeAtom_ = atomNamed(connection_, "_NET_ACTIVE_WINDOW");
    stateAtom_ = atomNamed(connection_, "_NET_WM_STATE");
    fullScreenAtom_ = atomNamed(connection_, "_NET_WM_STATE_FULLSCREEN");
    listenToProperties(connection_, root_, true);
    QCoreApplication::instance()->installNativeEventFilter(this);
    // A changed() emitted from here reaches no slot, as none can be connected yet: the creator
    // reads fullScreenArea() for the starting state.
    followActiveWindow();
}

FullScreenWatch::~FullScreenWatch()
{
    if (connection_ && x11Connection() == connection_) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        if (active_ && !activeWasHeard_)
            listenToProperties(connection_, active_, false);
        xcb_flush(connection_);
    }
}

bool FullScreenWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client, so it is masked off before comparing.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
    if (notify->window == root_ && notify->atom == activeAtom_)
        followActiveWindow();
    else if (notify->window == active_ && notify->atom == stateAtom_)
        update();
    return false;  // Qt hears them too
}

void FullScreenWatch::followActiveWindow()
{
    // Asks for one 32-bit unit, a single window id. Without the property the reply has format 0,
    // and active stays 0.
    const auto reply = owned(xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, root_, activeAtom_, XCB_ATOM_WINDOW, 0, 1), nullptr));
    xcb_window_t active = 0;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4)
        active = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    // The same window named again must not be subscribed twice: listenToProperties() would find
    // our own subscription and report it as someone else's, and it would never be taken away.
    if (active != active_) {
        // Qt's own windows are heard already, and must go on being heard.
        if (active_ && !activeWasHeard_)
            listenToProperties(connection_, active_, false);
        active_ = active;
        activeWasHeard_ = active_ && listenToProperties(connection_, active_, true);
        // The mask changes wait for no reply, and with no active window update() sends nothing
        // that would push them out.
        xcb_flush(connection_);
    }
    update();
}

std::optional<QRect> FullScreenWatch::areaOfActive() const
{
    if (!active_ || fullScreenAtom_ == XCB_ATOM_NONE)
        return std::nullopt;
    const auto state = owned(xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, active_, stateAtom_, XCB_ATOM_ATOM, 0, 64), nullptr));
    if (!state || state->format != 32)
        return std::nullopt;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(state.get()));
    // The length is in bytes and an atom takes four: 12 bytes are 3 atoms.
    const int count = xcb_get_property_value_length(state.get()) / 4;
    if (std::find(atoms, atoms + count, fullScreenAtom_) == atoms + count)
        return std::nullopt;
    const auto geometry = owned(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, active_), nullptr));
    // The geometry's own position is relative to the parent, which may be a window manager's
    // frame, so the window's corner is translated to root coordinates.
    const auto origin = owned(xcb_translate_coordinates_reply(connection_, xcb_translate_coordinates(connection_, active_, root_, 0, 0), nullptr));
    if (!geometry || !origin)
        return std::nullopt;
    // The server counts device pixels; the program places in logical ones.
    const QScreen* primary = QGuiApplication::primaryScreen();
    // With a ratio of 2, a 3840x2160 window at 3840,0 becomes 1920x1080 at 1920,0.
    const qreal ratio = primary ? primary->devicePixelRatio() : 1.0;
    return QRect(QPoint(int(origin->dst_x / ratio), int(origin->dst_y / ratio)),
                 QSize(int(geometry->width / ratio), int(geometry->height / ratio)));
}

void FullScreenWatch::update()
{
    const std::optional<QRect> area = areaOfActive();
    if (area == area_)
        return;
    // Stored before the signal, so a slot that calls fullScreenArea() reads the new value.
    area_ = area;
    emit changed();
}

} // namespace vellori
