// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "character/engine/CharacterLibrary.h"
#include "character/engine/DataFolders.h"

namespace vellori {
namespace {

// Checks the order in which data folders are searched, first from a table of made-up paths and
// then for the running test binary. A case fills DataFolders with the override, the binary's
// folder, the build folder and the source assets, and states the list that searchPath() must
// return. The paths need not exist.
struct Case {
    const char* what;
    DataFolders folders;
    QStringList searchPath;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside Case; failures
// then show the description instead of raw bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.what;
}

class DataFolderCases : public testing::TestWithParam<Case> {};

TEST_P(DataFolderCases, SearchesInOrder)
{
    EXPECT_EQ(GetParam().folders.searchPath(), GetParam().searchPath) << GetParam().what;
}

// The share folder is found one level above the binary: /opt/v/bin gives /opt/v/share/vellori. The
// source tree joins only for a binary in or below the build folder, so /src/build/tests counts and
// /src/build-fuzz does not.
INSTANTIATE_TEST_SUITE_P(
    Programs, DataFolderCases,
    testing::Values(
        Case{"installed: beside the binary, never the source tree",
             {"", "/opt/v/bin", "/src/build", "/src/assets"}, {"/opt/v/share/vellori"}},
        Case{"run from the build folder: the source tree last",
             {"", "/src/build", "/src/build", "/src/assets"}, {"/src/share/vellori", "/src/assets"}},
        Case{"a test in a folder under the build folder",
             {"", "/src/build/tests", "/src/build/", "/src/assets"}, {"/src/build/share/vellori", "/src/assets"}},
        Case{"a folder whose name only begins like the build folder's",
             {"", "/src/build-fuzz", "/src/build", "/src/assets"}, {"/src/share/vellori"}},
        Case{"the override first",
             {"/mine", "/opt/v/bin", "/src/build", "/src/assets"}, {"/mine", "/opt/v/share/vellori"}},
        Case{"no binary folder known", {"", "", "/src/build", "/src/assets"}, {}}));

// The character library searches these folders, and a test binary counts as built here.
TEST(DataFolders, TheLibrarySearchesTheProgramsFolders)
{
    const QByteArray saved = qgetenv("VELLORI_ASSETS");
    // An override would come first in the list, so it is removed to leave the binary's location to
    // decide.
    qunsetenv("VELLORI_ASSETS");
    const DataFolders current = DataFolders::current();
    EXPECT_TRUE(current.runsFromBuildFolder()) << current.programFolder.toStdString();
    EXPECT_EQ(CharacterLibrary::searchPath(), current.searchPath());
    EXPECT_EQ(CharacterLibrary::searchPath().last(), QStringLiteral(VELLORI_SOURCE_ASSETS));
    qputenv("VELLORI_ASSETS", saved);
}

} // namespace
} // namespace vellori
