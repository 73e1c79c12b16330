// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "SourceAssets.h"
#include "base/DataFolders.h"

namespace vellori {
namespace {

// Checks where data files are looked for, in three steps. The first table compares search paths as
// plain text, with no folder needing to exist; the second creates files in a temporary tree and
// asks which one is taken; the last test asks the running test binary about its own folders. In
// both tables DataFolders is filled in the same order: override, program folder, build folder,
// source assets.
struct Case {
    const char* what;
    DataFolders folders;
    QStringList searchPath;
};

// GoogleTest finds this by the argument's type and prints the description instead of the raw bytes
// of the struct.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.what;
}

class DataFolderCases : public ::testing::TestWithParam<Case> {};

TEST_P(DataFolderCases, SearchesInOrder)
{
    EXPECT_EQ(GetParam().folders.searchPath(), GetParam().searchPath) << GetParam().what;
}

// The installed data lies in share/vellori next to the program's folder, so /opt/v/bin gives
// /opt/v/share/vellori. The source tree joins only if the program's folder is the build folder or
// lies below it, compared by whole folder names: /src/build-fuzz does not count, and a slash at
// the end of /src/build/ makes no difference.
INSTANTIATE_TEST_SUITE_P(
    Programs, DataFolderCases,
    ::testing::Values(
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

// Where a data file is taken from, with real folders: `holders` hold the file.
struct FileCase {
    const char* what;
    QStringList holders;
    QString programFolder;
    // Folder of the expected path, which need not hold the file.
    QString foundIn;
};

void PrintTo(const FileCase& c, std::ostream* out)
{
    *out << c.what;
}

class DataFileCases : public ::testing::TestWithParam<FileCase> {};

TEST_P(DataFileCases, TakesTheFirstFolderThatHoldsIt)
{
    QTemporaryDir root;
    for (const QString& holder : GetParam().holders) {
        ASSERT_TRUE(QDir(root.path()).mkpath(holder));
        // An empty file will do, as only its presence decides.
        QFile file(root.filePath(holder + "/alarm.wav"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const DataFolders folders{root.filePath("mine"), root.filePath(GetParam().programFolder), root.filePath("src/build"),
                              root.filePath("src/assets")};
    EXPECT_EQ(folders.filePath("alarm.wav"), root.filePath(GetParam().foundIn + "/alarm.wav")) << GetParam().what;
}

// When no searched folder holds the file, the answer is still a path, the one in the installed
// place. That is why the fourth row expects opt/share/vellori although the only copy is in
// src/assets.
INSTANTIATE_TEST_SUITE_P(
    Files, DataFileCases,
    ::testing::Values(
        FileCase{"the override before the installed data", {"mine", "opt/share/vellori"}, "opt/bin", "mine"},
        FileCase{"installed, missing from the override", {"opt/share/vellori", "src/assets"}, "opt/bin", "opt/share/vellori"},
        FileCase{"run from the build folder: the source tree", {"src/assets"}, "src/build", "src/assets"},
        FileCase{"installed: never the source tree, the place it is missing from", {"src/assets"}, "opt/bin",
                 "opt/share/vellori"},
        FileCase{"nowhere: the installed place", {}, "opt/bin", "opt/share/vellori"}));

// A test binary counts as built here: without an override it finds the source tree's data.
TEST(DataFolders, AProgramOfTheBuildFolderFindsTheSourceTreesData)
{
    const QByteArray saved = qgetenv("VELLORI_ASSETS");
    // Cleared before current() is called, so that an override set for the test run cannot stand in
    // front of the source tree.
    qunsetenv("VELLORI_ASSETS");
    const DataFolders current = DataFolders::current();
    qputenv("VELLORI_ASSETS", saved);
    EXPECT_TRUE(current.runsFromBuildFolder()) << current.programFolder.toStdString();
    EXPECT_EQ(current.searchPath().last(), testing::sourceAssets());
    EXPECT_EQ(current.filePath("Merlin.acs"), testing::sourceAsset("Merlin.acs"));
}

} // namespace
} // namespace vellori
