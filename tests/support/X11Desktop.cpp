// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11Desktop.h"

#include <csignal>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include "EventCounter.h"

namespace vellori::testing {

namespace {

// Speaks to the X server over Qt's own xcb connection to read what the window manager has set on a
// window, and runs xdotool for input and taskbar requests. Most operations act first and then poll
// with the event loop running until the effect shows or the wait runs out. The file's helpers need
// a live connection, which open() checks before it hands out an object. Where a later step depends
// on the window manager having caught up, a request to it serves as a barrier.
xcb_connection_t* connection()
{
    // Null without an application object, and null again on a platform other than X11, such as
    // offscreen.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow()
{
    // Takes the first screen of the server, and needs a connection that is not null.
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

xcb_atom_t atom(const char* name)
{
    // The 0 makes the server create the atom if no one has yet, so a name unknown so far still
    // gets a value.
    auto* reply = xcb_intern_atom_reply(connection(), xcb_intern_atom(connection(), 0, qstrlen(name), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_ATOM_NONE;
    // xcb hands replies over to the caller, to be released with free(); a null reply is harmless
    // there.
    free(reply);
    return result;
}

QString atomName(xcb_atom_t value)
{
    auto* reply = xcb_get_atom_name_reply(connection(), xcb_get_atom_name(connection(), value), nullptr);
    if (!reply)
        return {};
    // The name in the reply has no terminating zero, so its length has to be passed along.
    const QString name = QString::fromLatin1(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
    free(reply);
    return name;
}

// Gives an empty list for a missing property, a failed request or values that are not 32 bits
// wide, so callers read "empty" as "not set yet". The limit of 64 counts 32-bit units; anything
// beyond is cut off.
QList<quint32> property32(xcb_window_t window, const char* name)
{
    auto* reply = xcb_get_property_reply(
        connection(), xcb_get_property(connection(), 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
    QList<quint32> values;
    // A missing property still brings a reply, with format 0; only a failed request brings none.
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
        // The length is in bytes: four frame extents come as 16, which makes 4 values.
        for (int index = 0; index < xcb_get_property_value_length(reply) / 4; ++index)
            values.append(data[index]);
    }
    free(reply);
    return values;
}

xcb_window_t idOf(QWidget& window)
{
    // winId() creates the native window if the widget has none yet.
    return static_cast<xcb_window_t>(window.winId());
}

// The window manager's answers arrive within this, however busy the machine.
constexpr int answerMs = 10000;

// Counts the times the server unmaps one window, as the window manager does to minimise it:
// seen in the events themselves, so a window that comes straight back still counts.
class UnmapCounter : public QAbstractNativeEventFilter {
public:
    // Filters see events only as the event loop takes them in, so the count grows during a wait,
    // not during a blocking call.
    explicit UnmapCounter(xcb_window_t window) : window_(window) { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~UnmapCounter() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event sent by another client and is masked off: 0x92 becomes 0x12,
        // the unmap event. The comparison below adds 1 for the watched window and 0 for others.
        if ((event->response_type & ~0x80) == XCB_UNMAP_NOTIFY)
            unmaps += reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window == window_;
        // False passes the event on, so Qt still handles the unmap itself.
        return false;
    }
    int unmaps = 0;

private:
    xcb_window_t window_;
};

// Blocks until xdotool has exited; no Qt events are handled meanwhile.
void xdotool(const QStringList& arguments)
{
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

} // namespace

std::unique_ptr<X11Desktop> X11Desktop::open()
{
    if (!connection())
        return nullptr;
    // The constructor is private, out of reach of std::make_unique.
    std::unique_ptr<X11Desktop> desktop(new X11Desktop);
    if (!windowManagerRuns()) {
        // The process id is stored in the object at once, so giving up below also stops the window
        // manager: the early return destroys the object.
        QProcess::startDetached(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}, QString(),
                                &desktop->startedWindowManager_);
        // It names itself before it has finished starting: a window mapped meanwhile would be
        // missed. Once it answers a request, it has.
        if (!QTest::qWaitFor([] { return windowManagerRuns(); }, answerMs) || !desktop->waitForWindowManager())
            return nullptr;
    }
    return desktop;
}

X11Desktop::~X11Desktop()
{
    // Zero means the window manager was already running and is left alone. The test also keeps
    // kill() from getting 0 or a negative id, which would signal a whole group of processes.
    if (startedWindowManager_ > 0)
        ::kill(static_cast<pid_t>(startedWindowManager_), SIGTERM);
}

bool X11Desktop::windowManagerRuns()
{
    return !property32(rootWindow(), "_NET_SUPPORTING_WM_CHECK").isEmpty();
}

bool X11Desktop::waitUntilManaged(QWidget& window)
{
    // The window manager maps a window once it has placed it and set its properties; the
    // program has it once it has been told it is exposed.
    return QTest::qWaitFor([&] {
        // A window without decorations still passes, since four zeros are not an empty list. The
        // handle is checked for null before it is asked about exposure.
        return !property32(idOf(window), "_NET_WM_ALLOWED_ACTIONS").isEmpty() && !frameExtents(window).isEmpty()
            && isViewable(window) && window.windowHandle() && window.windowHandle()->isExposed();
    }, answerMs);
}

bool X11Desktop::waitForWindowManager()
{
    // A window of our own, never shown, whose frame extents it is asked for: it handles the
    // request after every event and request that came before it.
    xcb_connection_t* x = connection();
    // A fresh window has no frame extents, so any value found on it later is the answer to this
    // request.
    const xcb_window_t probe = xcb_generate_id(x);
    xcb_create_window(x, XCB_COPY_FROM_PARENT, probe, rootWindow(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = probe;
    request.type = atom("_NET_REQUEST_FRAME_EXTENTS");
    // With these masks the event goes to whoever manages the root window's children, which is the
    // window manager.
    xcb_send_event(x, 0, rootWindow(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(x);
    const bool answered = QTest::qWaitFor([&] { return !property32(probe, "_NET_FRAME_EXTENTS").isEmpty(); }, answerMs);
    xcb_destroy_window(x, probe);
    // Nothing after this waits for a reply, so the destroy request needs its own push out of xcb's
    // buffer. It is sent after a timeout too.
    xcb_flush(x);
    return answered;
}

QStringList X11Desktop::allowedActions(QWidget& window)
{
    QStringList names;
    for (quint32 action : property32(idOf(window), "_NET_WM_ALLOWED_ACTIONS"))
        names << atomName(action);
    return names;
}

QStringList X11Desktop::states(QWidget& window)
{
    QStringList names;
    for (quint32 state : property32(idOf(window), "_NET_WM_STATE"))
        names << atomName(state);
    return names;
}

bool X11Desktop::isActive(QWidget& window)
{
    // A missing property reads as 0, which is no window's id, so the answer is then false.
    return property32(rootWindow(), "_NET_ACTIVE_WINDOW").value(0) == idOf(window);
}

QPoint X11Desktop::screenPosition(QWidget& window)
{
    // Translates the client's own corner to root coordinates, which leaves the frame out. A failed
    // request gives (0, 0), the same as a window really there.
    auto* reply = xcb_translate_coordinates_reply(
        connection(), xcb_translate_coordinates(connection(), idOf(window), rootWindow(), 0, 0), nullptr);
    const QPoint position = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
    free(reply);
    return position;
}

QList<int> X11Desktop::frameExtents(QWidget& window)
{
    QList<int> extents;
    for (quint32 value : property32(idOf(window), "_NET_FRAME_EXTENTS"))
        extents << static_cast<int>(value);
    return extents;
}

bool X11Desktop::drag(QPoint from, QPoint to, bool withAlt)
{
    auto at = [](QPoint point) { return QStringList{QString::number(point.x()), QString::number(point.y())}; };
    // At the pace of a hand, with the event loop running: the program sees the press and
    // each move as it would from a user, not one burst.
    constexpr int handPaceMs = 50;
    xdotool(QStringList{"mousemove", "--sync"} + at(from));
    QTest::qWait(handPaceMs);
    // Alt goes down before the button and comes up after it, so the whole drag happens with the
    // key held.
    if (withAlt)
        xdotool({"keydown", "alt"});
    xdotool({"mousedown", "1"});
    for (int step = 1; step <= 5; ++step) {
        QTest::qWait(handPaceMs);
        // Multiplying before dividing makes the last step land exactly on the target: from x 10 to
        // 110 the stops are 30, 50, 70, 90 and 110.
        xdotool(QStringList{"mousemove", "--sync"} + at(from + (to - from) * step / 5));
    }
    QTest::qWait(handPaceMs);
    xdotool({"mouseup", "1"});
    if (withAlt)
        xdotool({"keyup", "alt"});
    return waitForWindowManager();
}

bool X11Desktop::moveFromOutside(QWidget& window, QPoint to)
{
    const quint32 position[] = {quint32(to.x()), quint32(to.y())};
    // The values must follow the order of the mask bits, x before y. The request bypasses QWidget,
    // so Qt learns of the move from the events that come back.
    xcb_configure_window(connection(), idOf(window), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
    xcb_flush(connection());
    return waitForWindowManager();
}

void X11Desktop::click(QPoint at)
{
    xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    xdotool({"click", "1"});
}

void X11Desktop::reserveRightEdge(QWidget& panel, int width)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // left, right, top, bottom, then the start and end of each edge's span.
    const quint32 strut[12] = {0, quint32(width), 0, 0, 0, 0, 0, quint32(screen.height() - 1), 0, 0, 0, 0};
    const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(connection(), XCB_PROP_MODE_REPLACE, idOf(panel), atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
    xcb_change_property(connection(), XCB_PROP_MODE_REPLACE, idOf(panel), atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12, strut);
    // The older property holds just the first four values, so the same array serves with a count
    // of 4.
    xcb_change_property(connection(), XCB_PROP_MODE_REPLACE, idOf(panel), atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, strut);
    xcb_flush(connection());
}

std::optional<qint64> X11Desktop::workspaceOf(QWidget& window)
{
    const QList<quint32> values = property32(idOf(window), "_NET_WM_DESKTOP");
    if (values.isEmpty())
        return std::nullopt;
    // All bits set stands for every workspace. The wider type keeps other large numbers from
    // turning negative.
    return values.front() == 0xFFFFFFFFu ? -1 : qint64(values.front());
}

bool X11Desktop::minimise(QWidget& window)
{
    // Must exist before the request goes out, or a quick unmap could pass uncounted.
    const UnmapCounter unmapped(idOf(window));
    xdotool({"windowminimize", QString::number(idOf(window))});
    return QTest::qWaitFor([&] { return unmapped.unmaps > 0; }, answerMs);
}

bool X11Desktop::activate(QWidget& window)
{
    xdotool({"windowactivate", QString::number(idOf(window))});
    // A window that is already viewable satisfies this at once.
    return QTest::qWaitFor([&] { return isViewable(window); }, answerMs);
}

bool X11Desktop::isViewable(QWidget& window)
{
    auto* reply = xcb_get_window_attributes_reply(connection(), xcb_get_window_attributes(connection(), idOf(window)), nullptr);
    // Viewable means that the window and all its ancestors are mapped, so hiding the frame around
    // it counts as well.
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    free(reply);
    return viewable;
}

QString X11Desktop::visibleName(QWidget& window)
{
    QString name;
    (void)QTest::qWaitFor([&] {
        // Each poll replaces the name, so a timeout leaves it empty. The limit of 1024 units
        // allows 4096 bytes.
        auto* reply = xcb_get_property_reply(connection(),
                                             xcb_get_property(connection(), 0, idOf(window), atom("_NET_WM_VISIBLE_NAME"),
                                                              atom("UTF8_STRING"), 0, 1024),
                                             nullptr);
        name = reply && reply->format == 8 ? QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                                                xcb_get_property_value_length(reply))
                                           : QString();
        free(reply);
        return !name.isEmpty();
    }, answerMs);
    return name;
}

QImage X11Desktop::titleBar(QWidget& window)
{
    const QList<int> extents = frameExtents(window);
    if (extents.size() != 4)
        return {};
    const QPoint client = screenPosition(window);
    // Leaves out the top pixel row and stops right above the client. With extents 1, 1, 20, 5 and
    // a client 300 wide at (100, 120), the bar starts at (99, 101) and measures 302 by 19.
    const QRect bar(client.x() - extents[0], client.y() - extents[2] + 1, window.width() + extents[0] + extents[1],
                    extents[2] - 1);
    // Window 0 is the whole screen; grabbing the client window would miss the frame.
    return window.screen()->grabWindow(0, bar.x(), bar.y(), bar.width(), bar.height()).toImage();
}

bool X11Desktop::requestClose(QWidget& window)
{
    // Set up before the request is sent, so that the close event it leads to is counted.
    const EventCounter closes(window, QEvent::Close);
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = idOf(window);
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty mask the server delivers the event to the client that created the window, here
    // the program itself.
    xcb_send_event(connection(), 0, idOf(window), XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(connection());
    return QTest::qWaitFor([&] { return closes.count > 0; }, answerMs);
}

bool X11Desktop::waitUntilActive(QWidget& window)
{
    return QTest::qWaitFor([&] { return isActive(window); }, answerMs);
}

} // namespace vellori::testing
