/*
 * Settles which Qt platform will be used and probes it before Qt itself tries to. An unset
 * QT_QPA_PLATFORM is fixed to xcb in the environment, so this has to run before the QApplication
 * is constructed. X11 is tested with a real connection, Wayland only by its plugin file and
 * WAYLAND_DISPLAY; other platforms pass untested.
 */
#include "app/DisplayCheck.h"

#include <QDir>
#include <QLibraryInfo>
#include <xcb/xcb.h>

namespace vellori {

namespace {

QString checkX11Display()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            return QStringLiteral("Vellori runs on X11 (XWayland on Wayland desktops), but DISPLAY is not set.");
        return QStringLiteral("Vellori needs a graphical desktop: no DISPLAY or WAYLAND_DISPLAY is set.");
    }
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    // xcb_connect() reports failure through the connection's error state rather than a null
    // pointer, and even a failed connection has to be released with xcb_disconnect().
    const bool reached = connection && !xcb_connection_has_error(connection);
    if (connection)
        xcb_disconnect(connection);
    if (!reached)
        return QStringLiteral("Vellori cannot reach the X display \"%1\" named by DISPLAY.").arg(QString::fromLocal8Bit(display));
    return {};
}

bool platformPluginInstalled(const QString& prefix)
{
    const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    // For "wayland" the pattern libqwayland*.so also matches names with a suffix, such as
    // libqwayland-generic.so.
    return !plugins.entryList({QStringLiteral("libq%1*.so").arg(prefix)}, QDir::Files).isEmpty();
}

} // namespace

QString checkDisplay()
{
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty()) {
        // The window-manager hints the windows rely on are X11's.
        platform = "xcb";
        qputenv("QT_QPA_PLATFORM", platform);
    }
    if (platform.startsWith("xcb"))
        return checkX11Display();
    if (platform.startsWith("wayland")) {
        if (!platformPluginInstalled(QStringLiteral("wayland")))
            return QStringLiteral("QT_QPA_PLATFORM asks for Wayland, but Qt's Wayland support is not installed; "
                                  "unset it to run through XWayland.");
        if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            return QStringLiteral("QT_QPA_PLATFORM asks for Wayland, but WAYLAND_DISPLAY is not set.");
    }
    return {};
}

} // namespace vellori
