// SPDX-License-Identifier: GPL-3.0-or-later
// The About window: what it shows, how it closes, and finding the System Information tool.

#include <QPushButton>
#include <QTest>

#include "WindowFixture.h"
#include "app/Label.h"
#include "app/SystemInformationRegistry.h"
#include "windows/Main_alrm.h"
#include "windows/frmAbout.h"

namespace vellori::testing {
namespace {

// Drives the About window through fakes and compares their logs with exact lists. A test shows the
// window or presses its System Information button, and the fakes record registry reads, program
// tests and launches, message boxes and exits. The parameterised cases fill the fake registry and
// file list first, because the button's handler looks there when pressed. Exact lists also catch a
// step that should not have happened, such as a second read after the first one succeeded.
const QString unavailable = QStringLiteral("System Information Is Unavailable At This Time");
// These must match the fake registry's log lines letter for letter: "Read", the key, then the
// value name.
const QString pathRead = "Read " + systemInformationKey + " PATH";
const QString folderRead = "Read " + sharedToolsLocationKey + " MSINFO";

// Registry text is kept here as local 8-bit bytes with a closing zero byte, so "/opt" becomes five
// bytes.
QByteArray stored(const QString& text)
{
    return text.toLocal8Bit() + QByteArray(1, '\0');
}

// The tests the tools folder gets, one per known program name, in order.
QStringList testsIn(const QString& folder)
{
    QStringList tests;
    for (const QString& program : systemInformationPrograms())
        tests.append("Test " + folder + "/" + program);
    return tests;
}

class AboutWindow : public WindowFixture {
protected:
    // The reference is taken once and outlives a close: a test can show the same form again after
    // it was unloaded.
    frmAbout& about = forms.about();
};

TEST_F(AboutWindow, LoadFillsCaptionTitleAndVersionAndIssuesNoCharacterRequest)
{
    // Main_alrm makes character requests of its own when shown, so the log is cleared between the
    // two windows; what is left at the end could only come from About.
    forms.mainAlrm().show();
    agents.clear();
    about.show();
    EXPECT_EQ(about.window().windowTitle(), "About Vellori");
    EXPECT_EQ(about.lblTitle().caption(), "Vellori");
    EXPECT_EQ(about.lblVersion().caption(), "Version 1.1.1");
    EXPECT_TRUE(agents.log().isEmpty());
    EXPECT_TRUE(about.window().windowFlags().testFlag(Qt::Tool));  // not in the taskbar
    EXPECT_EQ(about.window().focusWidget(), &about.cmdOK());
    EXPECT_EQ(about.cmdOK().nextInFocusChain(), &about.cmdSysInfo());
    EXPECT_TRUE(about.cmdSysInfo().isEnabled());
}

TEST_F(AboutWindow, EnterAndEscBothCloseItAndNothingElseIsShown)
{
    forms.mainAlrm().load();  // keeps the program running; it stays hidden
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        about.show();
        QTest::keyClick(&about.window(), key);
        EXPECT_FALSE(about.isLoaded()) << key;
        EXPECT_FALSE(forms.mainAlrm().isVisible());
        settle();
    }
}

// A nullopt means the value is absent from the registry, which sends the search on to the next
// key.
struct SysInfoCase {
    const char* name;
    std::optional<QByteArray> path;    // "PATH" of the MSINFO key
    std::optional<QByteArray> folder;  // "MSINFO" of the Shared Tools Location key
    QStringList files;                 // ordinary files that exist
    QStringList reads;
    QStringList launcher;              // tests and launches, in order
    bool message;
};

// GoogleTest finds this by argument lookup, so it has to stay in the struct's namespace; failures
// then show the case name instead of raw bytes.
void PrintTo(const SysInfoCase& sysInfoCase, std::ostream* out) { *out << sysInfoCase.name; }

class StartSysInfo : public AboutWindow, public ::testing::WithParamInterface<SysInfoCase> {};

TEST_P(StartSysInfo, LaunchesWhatTheRegistryNamesOrSaysItIsUnavailable)
{
    const SysInfoCase& sysInfo = GetParam();
    if (sysInfo.path)
        registry.setText(systemInformationKey, "PATH", *sysInfo.path);
    if (sysInfo.folder)
        registry.setText(sharedToolsLocationKey, "MSINFO", *sysInfo.folder);
    programs.files = sysInfo.files;
    about.show();
    about.cmdSysInfo().click();

    // The order counts: the MSINFO key is read first, and the Shared Tools key only if that gave
    // no value.
    EXPECT_EQ(registry.reads, sysInfo.reads);
    EXPECT_EQ(programs.log, sysInfo.launcher);
    const std::vector<ShownBox> expected = sysInfo.message ? std::vector<ShownBox>{{unavailable, "Vellori"}}
                                                           : std::vector<ShownBox>{};
    EXPECT_EQ(boxes.boxes, expected);
    EXPECT_TRUE(exits.statuses.empty());  // a trapped error never ends the program
    EXPECT_TRUE(about.isVisible());
}

// A path value is launched untested and ends the search even if the launch fails: with
// /gone/hardinfo, the existing /opt/hardinfo is not tried and the box appears. A folder value is
// searched program by program up to the first hit, so lshw-gtk is launched after three tests. With
// no hit the log is just testsIn's list, and with neither value it stays empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartSysInfo,
    ::testing::Values(
        SysInfoCase{"path_launched_without_a_test", stored("/usr/bin/hardinfo"), stored("/opt"), {"/usr/bin/hardinfo"},
                    {pathRead}, {"Launch /usr/bin/hardinfo"}, false},
        SysInfoCase{"path_to_a_missing_file_fails_and_stops", stored("/gone/hardinfo"), stored("/opt"),
                    {"/opt/hardinfo"}, {pathRead}, {"Launch /gone/hardinfo"}, true},
        SysInfoCase{"folder_with_a_program", std::nullopt, stored("/opt/tools"), {"/opt/tools/lshw-gtk"},
                    {pathRead, folderRead},
                    {"Test /opt/tools/hardinfo", "Test /opt/tools/kinfocenter", "Test /opt/tools/lshw-gtk",
                     "Launch /opt/tools/lshw-gtk"},
                    false},
        SysInfoCase{"folder_without_a_program", std::nullopt, stored("/opt/tools"), {"/usr/bin/hardinfo"},
                    {pathRead, folderRead}, testsIn("/opt/tools"), true},
        SysInfoCase{"neither_value", std::nullopt, std::nullopt, {"/usr/bin/hardinfo"}, {pathRead, folderRead}, {}, true}));

TEST_F(AboutWindow, AValueOfAnotherTypeCountsAsReadAndLaunchingNothingFails)
{
    registry.values[{systemInformationKey, "PATH"}] = RegistryValue{3, "\x01\x02"};
    about.cmdSysInfo_Click();
    // The value was found but gives no text, so the launch gets an empty path, fails, and leads to
    // the box.
    EXPECT_EQ(programs.log, QStringList{"Launch "});
    EXPECT_EQ(boxes.boxes, (std::vector<ShownBox>{{unavailable, "Vellori"}}));
}

TEST_F(AboutWindow, EachPressSearchesAgainAndStartsAnotherInstance)
{
    registry.setText(systemInformationKey, "PATH", stored("/usr/bin/hardinfo"));
    programs.files = {"/usr/bin/hardinfo"};
    about.cmdSysInfo().click();
    about.cmdSysInfo().click();
    // Two presses give two reads, so the path found first is not remembered between them.
    EXPECT_EQ(registry.reads, (QStringList{pathRead, pathRead}));
    EXPECT_EQ(programs.log, (QStringList{"Launch /usr/bin/hardinfo", "Launch /usr/bin/hardinfo"}));
    EXPECT_TRUE(boxes.boxes.empty());
}

} // namespace
} // namespace vellori::testing
