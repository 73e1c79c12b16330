// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop theme a test runs under: ctest runs the fit and dark-theme suites again under
// qt6ct (VELLORI_TEST_DESKTOP_THEME=qt6ct), with the colours and the general font of its
// configuration file (VELLORI_TEST_DESKTOP_FONT_POINTS names the font's size, if one is set).

#include <QApplication>
#include <QFontDatabase>

namespace vellori::testing {

inline bool underDesktopTheme()
{
    return !qEnvironmentVariableIsEmpty("VELLORI_TEST_DESKTOP_THEME");
}

// What the theme does as soon as the program's event loop runs: its general font becomes
// the application's, over the one the program set at start.
inline void applyDesktopFont()
{
    if (underDesktopTheme())
        QApplication::setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

} // namespace vellori::testing
