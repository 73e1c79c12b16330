// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/DisplaySession.h"

#include <cstdio>
#include <QDir>
#include <QLibraryInfo>
#include <QtGlobal>
#include <xcb/xcb.h>

namespace vellori {

// Decides from three environment variables which display Qt should use, and explains in words when
// none will do. The snapshot from current() goes to chooseDisplay(), whose choice enterDisplay()
// turns into QT_QPA_PLATFORM or a refusal on standard error. unreachableDisplay() reads that
// variable back, so it belongs after enterDisplay().
DisplayEnvironment DisplayEnvironment::current()
{
    return {qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"),
            qEnvironmentVariable("QT_QPA_PLATFORM")};
}

DisplayChoice chooseDisplay(const DisplayEnvironment& environment)
{
    // A platform set by the user wins, even with no display variable at all, as with "offscreen".
    if (!environment.qtPlatform.isEmpty())
        return DisplayChoice::AsConfigured;
    // Wayland is looked at before DISPLAY: with both set, the session is Wayland and DISPLAY is
    // its XWayland.
    if (!environment.waylandDisplay.isEmpty())
        return environment.display.isEmpty() ? DisplayChoice::WaylandWithoutXWayland
                                             : DisplayChoice::X11ThroughXWayland;
    return environment.display.isEmpty() ? DisplayChoice::NoDesktop : DisplayChoice::AsConfigured;
}

QString refusal(DisplayChoice choice)
{
    switch (choice) {
    case DisplayChoice::AsConfigured:
    case DisplayChoice::X11ThroughXWayland:
        return {};
    case DisplayChoice::NoDesktop:
        return QStringLiteral("Vellori needs a graphical desktop: no DISPLAY or WAYLAND_DISPLAY is set.\n"
                              "Start it from a desktop session.\n");
    case DisplayChoice::WaylandWithoutXWayland:
        return QStringLiteral(
            "Vellori needs XWayland on a Wayland desktop: Merlin places his own window and stays on top,\n"
            "which Wayland does not allow a program, and this session has no X display (DISPLAY is not set).\n"
            "Install XWayland (the Debian package xwayland) and log in again, or choose an X11 session.\n");
    }
    return {};
}

// Must run before the Qt application object is made, since Qt reads QT_QPA_PLATFORM then. False
// means the refusal has been printed and there is no display to start on.
bool enterDisplay(DisplayChoice choice)
{
    switch (choice) {
    case DisplayChoice::AsConfigured:
        // The window-manager hints the windows rely on are X11's.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    case DisplayChoice::X11ThroughXWayland:
        // Overwrites nothing, as chooseDisplay() makes this choice only when the variable is
        // empty.
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    case DisplayChoice::NoDesktop:
    case DisplayChoice::WaylandWithoutXWayland:
        std::fputs(refusal(choice).toLocal8Bit().constData(), stderr);
        return false;
    }
    return false;
}

namespace {

QString unreachableX11Display()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("Vellori runs on X11, but DISPLAY is not set.");
    // xcb reports a failed connection through an object in error state, not a null pointer, and
    // that object must be released with xcb_disconnect too.
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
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
    // The wildcard accepts any plugin whose name starts with the prefix, such as
    // libqwayland-generic.so.
    return !plugins.entryList({QStringLiteral("libq%1*.so").arg(prefix)}, QDir::Files).isEmpty();
}

} // namespace

QString unreachableDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // Only the start is compared, because the value may go on with options or further platforms:
    // "wayland;xcb" is judged as Wayland.
    if (platform.startsWith("xcb"))
        return unreachableX11Display();
    if (platform.startsWith("wayland")) {
        if (!platformPluginInstalled(QStringLiteral("wayland")))
            return QStringLiteral("QT_QPA_PLATFORM asks for Wayland, but Qt's Wayland support is not installed; "
                                  "unset it to run through XWayland.");
        if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            return QStringLiteral("QT_QPA_PLATFORM asks for Wayland, but WAYLAND_DISPLAY is not set.");
    }
    // An empty result means no obstacle was found; other platforms, such as "offscreen", are not
    // examined.
    return {};
}

} // namespace vellori
