#include "program/DisplaySession.h"

#include <cstdio>
#include <QtGlobal>

namespace vellori {

DisplayEnvironment DisplayEnvironment::current()
{
    return {qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"),
            qEnvironmentVariable("QT_QPA_PLATFORM")};
}

DisplayChoice chooseDisplay(const DisplayEnvironment& environment)
{
    if (!environment.qtPlatform.isEmpty())
        return DisplayChoice::AsConfigured;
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

bool enterDisplay(DisplayChoice choice)
{
    switch (choice) {
    case DisplayChoice::AsConfigured:
        return true;
    case DisplayChoice::X11ThroughXWayland:
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    case DisplayChoice::NoDesktop:
    case DisplayChoice::WaylandWithoutXWayland:
        std::fputs(refusal(choice).toLocal8Bit().constData(), stderr);
        return false;
    }
    return false;
}

} // namespace vellori
