// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "program/DisplaySession.h"

namespace vellori {
namespace {

// Checks which display platform is chosen from three environment values, and what then happens to
// the process. A table drives chooseDisplay, which takes the values as an argument, so its rows
// need no change to the real environment. The last test does change it: enterDisplay sets
// QT_QPA_PLATFORM, or returns false and explains itself on standard error.
struct Case {
    DisplayEnvironment environment;
    DisplayChoice choice;
};

// Prints the values under the names of their variables, so a failing row can be repeated from a
// shell.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << "DISPLAY=" << c.environment.display.toStdString() << ",WAYLAND_DISPLAY="
         << c.environment.waylandDisplay.toStdString() << ",QT_QPA_PLATFORM=" << c.environment.qtPlatform.toStdString();
}

class DisplayCases : public testing::TestWithParam<Case> {};

TEST_P(DisplayCases, ChoosesThePlatform)
{
    const DisplayEnvironment& environment = GetParam().environment;
    EXPECT_EQ(chooseDisplay(environment), GetParam().choice)
        << "DISPLAY=" << environment.display.toStdString() << " WAYLAND_DISPLAY="
        << environment.waylandDisplay.toStdString() << " QT_QPA_PLATFORM=" << environment.qtPlatform.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, DisplayCases,
    testing::Values(Case{{":0", "", ""}, DisplayChoice::AsConfigured},
                    Case{{":0", "wayland-0", ""}, DisplayChoice::X11ThroughXWayland},
                    Case{{"", "wayland-0", ""}, DisplayChoice::WaylandWithoutXWayland},
                    Case{{"", "", ""}, DisplayChoice::NoDesktop},
                    // The user's own platform choice stands, even a Wayland one.
                    Case{{":0", "wayland-0", "wayland"}, DisplayChoice::AsConfigured},
                    Case{{"", "", "offscreen"}, DisplayChoice::AsConfigured}));

TEST(DisplaySession, RefusalsSayWhatIsMissing)
{
    EXPECT_TRUE(refusal(DisplayChoice::NoDesktop).contains("no DISPLAY or WAYLAND_DISPLAY is set"));
    EXPECT_TRUE(refusal(DisplayChoice::WaylandWithoutXWayland).contains("XWayland"));
    EXPECT_TRUE(refusal(DisplayChoice::AsConfigured).isEmpty());
    EXPECT_TRUE(refusal(DisplayChoice::X11ThroughXWayland).isEmpty());
}

TEST(DisplaySession, XWaylandIsEnteredThroughTheX11Platform)
{
    const QByteArray saved = qgetenv("QT_QPA_PLATFORM");
    // Cleared first, so that the "xcb" read below can come from enterDisplay alone.
    qunsetenv("QT_QPA_PLATFORM");
    EXPECT_TRUE(enterDisplay(DisplayChoice::X11ThroughXWayland));
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "xcb");
    // The capture has to begin before the call that prints, and GetCapturedStderr ends it.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(enterDisplay(DisplayChoice::WaylandWithoutXWayland));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("XWayland"), std::string::npos);
    // The variable belongs to the whole process, so tests that run later would otherwise inherit
    // "xcb".
    qputenv("QT_QPA_PLATFORM", saved);
}

} // namespace
} // namespace vellori
