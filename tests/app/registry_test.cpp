// SPDX-License-Identifier: GPL-3.0-or-later
// Reading registry values as text, the Linux registry that locates a system-information
// program, and starting programs without a shell.

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "Fakes.h"
#include "app/ProgramLauncher.h"
#include "app/Registry.h"
#include "app/SystemInformationRegistry.h"
#include "base/PlatformError.h"

using namespace vellori;
using namespace vellori::testing;

namespace {

// Runs readKeyValue over a table of values put in a FakeRegistry, then tries
// SystemInformationRegistry and QtProgramLauncher on real files in temporary folders.
// ProgramFolder writes the small scripts that both of those work on, and the marker a script
// leaves shows that a launch in another process took place. storedData returns the raw bytes with
// their closing NUL, while readKeyValue gives converted text.
const QString key = QStringLiteral("SOFTWARE\\Test");

struct ReadCase {
    const char* name;
    // Empty means that the value does not exist. That differs from a stored value without data,
    // which reads successfully as empty text.
    std::optional<RegistryValue> stored;
    // Checked apart from the text, since a type that is not converted still returns true while the
    // text stays as it was.
    bool read;
    QString result;  // the result text was "before" when the read began
};

// GoogleTest finds this overload by argument type and prints the case's name instead of a dump of
// its bytes.
void PrintTo(const ReadCase& readCase, std::ostream* out) { *out << readCase.name; }

class ReadKeyValue : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadKeyValue, GivesTextNumberOrLeavesTheResult)
{
    const ReadCase& readCase = GetParam();
    FakeRegistry registry;
    if (readCase.stored)
        registry.values[{key, "Value"}] = *readCase.stored;
    // Starting from text that is not empty tells a result left alone from one that was emptied.
    QString result = QStringLiteral("before");
    EXPECT_EQ(readKeyValue(registry, RegistryRoot::LocalMachine, key, "Value", result), readCase.read);
    EXPECT_EQ(result, readCase.result);
}

// Takes ints so that values such as 0xFF can be listed without a narrowing error where char is
// signed.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray data;
    for (int value : values)
        data.append(static_cast<char>(value));
    return data;
}

// Numbers are stored low byte first: 0x39, 0x30 is 0x3039, or 12345. They are unsigned, so four
// 0xFF bytes give 4294967295 and not -1. The size limit counts the closing NUL: 1023 letters and a
// NUL make 1024 bytes and pass, while 1025 bytes fail and empty the result.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadKeyValue,
    ::testing::Values(
        ReadCase{"text_with_its_nul", RegistryValue{1, QByteArray("C:\\msinfo32.exe", 16)}, true, "C:\\msinfo32.exe"},
        ReadCase{"text_without_nul_keeps_all", RegistryValue{1, "abc"}, true, "abc"},
        ReadCase{"only_the_last_nul_goes", RegistryValue{1, QByteArray("ab\0\0", 4)}, true, QString("ab") + QChar(0)},
        ReadCase{"empty_text", RegistryValue{1, QByteArray()}, true, ""},
        ReadCase{"just_a_nul", RegistryValue{1, QByteArray(1, '\0')}, true, ""},
        ReadCase{"number", RegistryValue{4, bytes({0x39, 0x30, 0, 0})}, true, "12345"},
        ReadCase{"number_with_every_byte_used", RegistryValue{4, bytes({0xFF, 0xFF, 0xFF, 0xFF})}, true, "4294967295"},
        ReadCase{"number_zero", RegistryValue{4, bytes({0, 0, 0, 0})}, true, "0"},
        ReadCase{"other_type_leaves_the_result", RegistryValue{3, "xyz"}, true, "before"},
        ReadCase{"missing_value_empties_it", std::nullopt, false, ""},
        ReadCase{"over_the_limit", RegistryValue{1, QByteArray(1025, 'a')}, false, ""},
        ReadCase{"at_the_limit", RegistryValue{1, QByteArray(1023, 'a') + QByteArray(1, '\0')}, true, QString(1023, 'a')}));

// A folder of fake programs; each records that it ran by creating "<name>.ran" beside it.
class ProgramFolder {
public:
    QString add(const QString& name, bool executable = true)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The quotes around $0.ran keep a script name with a blank or a semicolon in one piece.
        file.write("#!/bin/sh\n: > \"$0.ran\"\n");
        file.close();
        // QFile creates files without execute permission, so a file that is not to be a program
        // needs no further step.
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
        return path;
    }
    QString path() const { return folder.path(); }
    QString filePath(const QString& name) const { return folder.filePath(name); }

private:
    QTemporaryDir folder;
};

// Gives nothing for a missing value. A wrong type fails the test but still returns the data, so
// the caller's comparison runs as well.
std::optional<QByteArray> storedData(const Registry& registry, const QString& keyPath, const QString& valueName)
{
    const std::optional<RegistryValue> value = registry.value(RegistryRoot::LocalMachine, keyPath, valueName);
    if (!value)
        return std::nullopt;
    EXPECT_EQ(value->type, registryType::text);
    return value->data;
}

} // namespace

TEST(SystemInformationRegistry, AnswersBothValuesWithTheBestProgramFound)
{
    ProgramFolder first, second;
    // The better program sits in the later folder: hardinfo must win over the first folder's
    // gnome-system-monitor, so the choice of program outranks the order of folders.
    second.add("hardinfo");
    first.add("gnome-system-monitor");
    first.add("kinfocenter", false);  // not executable: not a program
    SystemInformationRegistry registry({first.path(), second.path()});

    const QByteArray program = (second.filePath("hardinfo")).toLocal8Bit();
    EXPECT_EQ(storedData(registry, systemInformationKey, "PATH"), program + QByteArray(1, '\0'));
    // MSINFO answers with the folder alone, where PATH answers with the full file path.
    EXPECT_EQ(storedData(registry, sharedToolsLocationKey, "MSINFO"), second.path().toLocal8Bit() + QByteArray(1, '\0'));
    // Key paths and value names are not case-sensitive.
    EXPECT_TRUE(storedData(registry, systemInformationKey.toLower(), "path"));
    // Each value name is known only under its own key.
    EXPECT_FALSE(storedData(registry, systemInformationKey, "MSINFO"));
    EXPECT_FALSE(storedData(registry, "SOFTWARE\\Other", "PATH"));

    QString path;
    EXPECT_TRUE(readKeyValue(registry, RegistryRoot::LocalMachine, systemInformationKey, "PATH", path));
    // The NUL seen in the raw data above is gone once readKeyValue has converted it.
    EXPECT_EQ(path, second.filePath("hardinfo"));
}

TEST(SystemInformationRegistry, SearchesAgainOnEveryRead)
{
    ProgramFolder folder;
    SystemInformationRegistry registry({folder.path()});
    EXPECT_FALSE(storedData(registry, systemInformationKey, "PATH"));
    EXPECT_FALSE(storedData(registry, sharedToolsLocationKey, "MSINFO"));
    folder.add("cpu-x");
    // The same registry object missed a moment ago, so an earlier miss must not be remembered.
    EXPECT_TRUE(storedData(registry, systemInformationKey, "PATH"));
}

TEST(QtProgramLauncher, OrdinaryFilesAreThereAndNeitherFoldersNorHidden)
{
    ProgramFolder folder;
    folder.add("tool");
    // Executable like its neighbour, so only the leading dot sets it apart.
    folder.add(".hidden-tool");
    QDir(folder.path()).mkdir("folder");
    QtProgramLauncher launcher;
    EXPECT_TRUE(launcher.isOrdinaryFile(folder.filePath("tool")));
    EXPECT_FALSE(launcher.isOrdinaryFile(folder.filePath(".hidden-tool")));
    EXPECT_FALSE(launcher.isOrdinaryFile(folder.filePath("folder")));
    EXPECT_FALSE(launcher.isOrdinaryFile(folder.filePath("missing")));
    EXPECT_FALSE(launcher.isOrdinaryFile(""));
}

TEST(QtProgramLauncher, StartsTheFileItselfWithoutAShell)
{
    ProgramFolder folder;
    // A shell would split this name at the blank and run "true" after the ";".
    const QString program = folder.add("sys info;true");
    QtProgramLauncher launcher;
    launcher.launch(program);
    // The marker is written by another process, so it is polled for up to 5 s instead of being
    // checked once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(program + ".ran"); }, 5000));

    EXPECT_THROW(launcher.launch(folder.filePath("missing")), PlatformError);
    EXPECT_THROW(launcher.launch(""), PlatformError);
    // The file exists here, so its presence alone must not be enough for a launch to succeed.
    EXPECT_THROW(launcher.launch(folder.add("not-executable", false)), PlatformError);
}
