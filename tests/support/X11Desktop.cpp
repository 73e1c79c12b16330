// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11Desktop.h"

#include <csignal>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

namespace vellori::testing {

namespace {

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow()
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

xcb_atom_t atom(const char* name)
{
    auto* reply = xcb_intern_atom_reply(connection(), xcb_intern_atom(connection(), 0, qstrlen(name), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return result;
}

QString atomName(xcb_atom_t value)
{
    auto* reply = xcb_get_atom_name_reply(connection(), xcb_get_atom_name(connection(), value), nullptr);
    if (!reply)
        return {};
    const QString name = QString::fromLatin1(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
    free(reply);
    return name;
}

QList<quint32> property32(xcb_window_t window, const char* name)
{
    auto* reply = xcb_get_property_reply(
        connection(), xcb_get_property(connection(), 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
    QList<quint32> values;
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
        for (int index = 0; index < xcb_get_property_value_length(reply) / 4; ++index)
            values.append(data[index]);
    }
    free(reply);
    return values;
}

xcb_window_t idOf(QWidget& window)
{
    return static_cast<xcb_window_t>(window.winId());
}

void pump(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

// Counts the close events a window receives, whatever it answers them. A window that
// agrees may be gone by the time the watcher is.
class CloseWatcher : public QObject {
public:
    explicit CloseWatcher(QWidget& window) : window_(&window) { window.installEventFilter(this); }
    ~CloseWatcher() override
    {
        if (window_)
            window_->removeEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        closes += event->type() == QEvent::Close;
        return false;
    }
    int closes = 0;

private:
    QPointer<QWidget> window_;
};

void xdotool(const QStringList& arguments)
{
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

} // namespace

std::unique_ptr<X11Desktop> X11Desktop::open()
{
    if (!connection())
        return nullptr;
    std::unique_ptr<X11Desktop> desktop(new X11Desktop);
    if (!windowManagerRuns()) {
        QProcess::startDetached(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}, QString(),
                                &desktop->startedWindowManager_);
        const QDeadlineTimer deadline(5000);
        while (!windowManagerRuns() && !deadline.hasExpired())
            QThread::msleep(20);
        if (!windowManagerRuns())
            return nullptr;
        // It names itself before it has finished starting; a window mapped meanwhile is missed.
        QThread::msleep(500);
    }
    return desktop;
}

X11Desktop::~X11Desktop()
{
    if (startedWindowManager_ > 0)
        ::kill(static_cast<pid_t>(startedWindowManager_), SIGTERM);
}

bool X11Desktop::windowManagerRuns()
{
    return !property32(rootWindow(), "_NET_SUPPORTING_WM_CHECK").isEmpty();
}

bool X11Desktop::waitUntilManaged(QWidget& window)
{
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        if (!property32(idOf(window), "_NET_WM_ALLOWED_ACTIONS").isEmpty() && !frameExtents(window).isEmpty()) {
            pump(100);  // let the window manager finish placing it
            return true;
        }
        pump(20);
    }
    return false;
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
    return property32(rootWindow(), "_NET_ACTIVE_WINDOW").value(0) == idOf(window);
}

QPoint X11Desktop::screenPosition(QWidget& window)
{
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

void X11Desktop::drag(QPoint from, QPoint to, bool withAlt)
{
    auto at = [](QPoint point) { return QStringList{QString::number(point.x()), QString::number(point.y())}; };
    xdotool(QStringList{"mousemove", "--sync"} + at(from));
    pump(100);
    if (withAlt)
        xdotool({"keydown", "alt"});
    xdotool({"mousedown", "1"});
    for (int step = 1; step <= 5; ++step) {
        pump(50);
        xdotool(QStringList{"mousemove"} + at(from + (to - from) * step / 5));
    }
    pump(100);
    xdotool({"mouseup", "1"});
    if (withAlt)
        xdotool({"keyup", "alt"});
    pump(300);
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
    xcb_change_property(connection(), XCB_PROP_MODE_REPLACE, idOf(panel), atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, strut);
    xcb_flush(connection());
}

std::optional<qint64> X11Desktop::workspaceOf(QWidget& window)
{
    const QList<quint32> values = property32(idOf(window), "_NET_WM_DESKTOP");
    if (values.isEmpty())
        return std::nullopt;
    return values.front() == 0xFFFFFFFFu ? -1 : qint64(values.front());
}

void X11Desktop::minimise(QWidget& window)
{
    xdotool({"windowminimize", QString::number(idOf(window))});
    pump(500);
}

void X11Desktop::activate(QWidget& window)
{
    xdotool({"windowactivate", QString::number(idOf(window))});
    pump(500);
}

bool X11Desktop::isViewable(QWidget& window)
{
    auto* reply = xcb_get_window_attributes_reply(connection(), xcb_get_window_attributes(connection(), idOf(window)), nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    free(reply);
    return viewable;
}

QString X11Desktop::visibleName(QWidget& window)
{
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        auto* reply = xcb_get_property_reply(connection(),
                                             xcb_get_property(connection(), 0, idOf(window), atom("_NET_WM_VISIBLE_NAME"),
                                                              atom("UTF8_STRING"), 0, 1024),
                                             nullptr);
        const QString name = reply && reply->format == 8
                                 ? QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                                     xcb_get_property_value_length(reply))
                                 : QString();
        free(reply);
        if (!name.isEmpty())
            return name;
        pump(20);
    }
    return {};
}

QImage X11Desktop::titleBar(QWidget& window)
{
    const QList<int> extents = frameExtents(window);
    if (extents.size() != 4)
        return {};
    const QPoint client = screenPosition(window);
    const QRect bar(client.x() - extents[0], client.y() - extents[2] + 1, window.width() + extents[0] + extents[1],
                    extents[2] - 1);
    return window.screen()->grabWindow(0, bar.x(), bar.y(), bar.width(), bar.height()).toImage();
}

bool X11Desktop::requestClose(QWidget& window)
{
    const CloseWatcher watcher(window);
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = idOf(window);
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection(), 0, idOf(window), XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(connection());
    const QDeadlineTimer deadline(10000);
    while (watcher.closes == 0 && !deadline.hasExpired())
        pump(10);
    return watcher.closes > 0;
}

bool X11Desktop::waitUntilActive(QWidget& window)
{
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (isActive(window))
            return true;
        pump(20);
    }
    return false;
}

} // namespace vellori::testing
