// SPDX-License-Identifier: GPL-3.0-or-later
// Which Qt platform the program runs on, decided from the desktop session's environment.
// Merlin places his own window and stays on top of the others, which X11 allows a program
// and Wayland does not, so a Wayland desktop is served through XWayland.
#pragma once

#include <QString>

namespace vellori {

struct DisplayEnvironment {
    QString display;         // DISPLAY
    QString waylandDisplay;  // WAYLAND_DISPLAY
    QString qtPlatform;      // QT_QPA_PLATFORM, the user's own choice when set

    static DisplayEnvironment current();
};

enum class DisplayChoice { AsConfigured, X11ThroughXWayland, NoDesktop, WaylandWithoutXWayland };

DisplayChoice chooseDisplay(const DisplayEnvironment& environment);

// Sets up the environment for the choice before Qt starts. Returns false, having said why
// on standard error, when the program cannot run here.
bool enterDisplay(DisplayChoice choice);

// Why the program cannot run, for the two choices that refuse; empty for the others.
QString refusal(DisplayChoice choice);

// What is wrong with the display Qt is about to use, or an empty text when it answers.
// Qt aborts on a display that is named but does not answer; this finds out first.
QString unreachableDisplay();

} // namespace vellori
