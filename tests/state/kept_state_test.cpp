// SPDX-License-Identifier: GPL-3.0-or-later
// The kept alarm and reminder: the file form round trip, bad files refused with a reason,
// the restore decision, and the store on real files.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "state/KeptState.h"
#include "state/StateStore.h"

namespace vellori {
namespace {

// Gives a moment in May 2026 in local time, so at(4, 22, 10) is 4 May, 22:10:00. Fixed dates keep
// every case independent of the day the tests run.
QDateTime at(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 5, day), QTime(hour, minute, second));
}

// The quotes, tab, braces and non-ASCII letter in the event make the round trip depend on correct
// JSON escaping and UTF-8. The store tests below save this same state.
const KeptState bothArmed{
    .alarm = {"7:00:00 AM", at(4, 22, 10)},
    .reminder = {"9:30:00 PM", at(4, 22, 11)},
    .event = "Dentist \"Dr. Ng\"\t{ünïcode}",
};

TEST(KeptState, RoundTripsWhatWasArmed)
{
    // Four shapes go through the file form: both items, neither, the alarm alone, and a reminder
    // alone whose event is empty. An item that was not armed has to come back as not armed.
    for (const KeptState& state : {bothArmed, KeptState{}, KeptState{.alarm = bothArmed.alarm},
                                   KeptState{.reminder = bothArmed.reminder, .event = ""}}) {
        const DecodedState decoded = decodeKeptState(encodeKeptState(state));
        // Stops the test before the optional is dereferenced, and prints the decoder's own reason.
        ASSERT_TRUE(decoded.state) << decoded.fault.toStdString();
        EXPECT_EQ(*decoded.state, state);
    }
}

struct BadFile {
    // Becomes the suffix of the test's name, so it must be unique in the list and made of letters,
    // digits and underscores only.
    const char* name;
    QByteArray text;
};

class BadFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFiles, AreRefusedWithAReason)
{
    const DecodedState decoded = decodeKeptState(GetParam().text);
    EXPECT_FALSE(decoded.state);
    EXPECT_FALSE(decoded.fault.isEmpty());
}

// The binary case passes its length, 5, because its first byte is NUL: without a length the
// QByteArray would end there and merely repeat the empty case. The version cases cover a wrong
// number, a wrong type and a missing field, each of which refuses the whole file even when an
// alarm in it is well formed.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadFiles,
    ::testing::Values(
        BadFile{"empty", ""},
        BadFile{"cut_short", R"({"version": 1, "alarm": {"time": "7:00:00 AM", "armedAt": "2026-05-)"},
        BadFile{"binary", QByteArray("\x00\xff\xfe{\x01", 5)},
        BadFile{"array", "[1, 2]"},
        BadFile{"no_version", R"({"alarm": {"time": "7:00:00 AM", "armedAt": "2026-05-04T20:10:00Z"}})"},
        BadFile{"newer_version", R"({"version": 2})"},
        BadFile{"version_a_word", R"({"version": "one"})"},
        BadFile{"version_a_fraction", R"({"version": 1.5})"},
        BadFile{"version_huge", R"({"version": 1e300})"},
        BadFile{"version_an_object", R"({"version": {"major": 1}})"}),
    [](const auto& info) { return std::string(info.param.name); });

// Pins the exact wording, since the cases above only ask that some reason is given. A version that
// is a word is quoted in the message, one that is a number is not.
TEST(KeptState, VersionFaultsSayWhatTheVersionIs)
{
    EXPECT_EQ(decodeKeptState(R"({"version": 2})").fault, "its version is 2, this program reads version 1");
    EXPECT_EQ(decodeKeptState(R"({"version": "one"})").fault, "its version \"one\" is not a whole number");
    EXPECT_EQ(decodeKeptState(R"({"alarm": null})").fault, "it has no version");
}

// One bad field drops its own item; the other item stands.
struct FieldCase {
    const char* name;
    QByteArray text;
    bool alarmKept;
    bool reminderKept;
    // Names the items that were present but unusable, alarm before reminder, as the lists are
    // compared in order. An item that is simply absent from the file is not listed.
    QStringList lost;
};

class FieldCases : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldCases, DropOnlyTheirOwnItem)
{
    const FieldCase& c = GetParam();
    const DecodedState decoded = decodeKeptState(c.text);
    ASSERT_TRUE(decoded.state) << decoded.fault.toStdString();
    EXPECT_EQ(decoded.state->alarm.isArmed(), c.alarmKept);
    EXPECT_EQ(decoded.state->reminder.isArmed(), c.reminderKept);
    EXPECT_EQ(decoded.lostItems, c.lost);
    // A decoded state can carry a fault too: it is set exactly when an item was lost. A file
    // refused outright differs by having no state at all.
    EXPECT_EQ(decoded.fault.isEmpty(), c.lost.isEmpty()) << decoded.fault.toStdString();
    if (c.alarmKept)
        EXPECT_EQ(decoded.state->alarm.time, "7:00:00 AM");
    // The event text goes with its reminder.
    const bool eventKept = c.reminderKept && c.text.contains(R"("event": "Dentist")");
    // The expectation is found by searching the raw text for that exact spelling and spacing, so a
    // new case with another event text needs this check changed as well. With event_absent the
    // reminder stands and the event is empty.
    EXPECT_EQ(decoded.state->event, eventKept ? "Dentist" : "");
}

// Only the member, without outer braces or commas. Each case supplies those, and the compiler
// joins the neighbouring literals into one JSON text.
#define GOOD_ALARM R"("alarm": {"time": "7:00:00 AM", "armedAt": "2026-05-04T20:10:00Z"})"
#define GOOD_REMINDER R"("reminder": {"time": "9:30:00 PM", "armedAt": "2026-05-04T20:11:00Z", "event": "Dentist"})"

// A version written as "1" or 1.0 is accepted, whereas "one" and 1.5 refuse the file in the cases
// above. An event of the wrong type costs the whole reminder, but a missing event does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldCases,
    ::testing::Values(
        FieldCase{"both_good", "{\"version\": 1, " GOOD_ALARM ", " GOOD_REMINDER "}", true, true, {}},
        FieldCase{"version_as_text", "{\"version\": \"1\", " GOOD_ALARM "}", true, false, {}},
        FieldCase{"version_as_whole_float", "{\"version\": 1.0, " GOOD_ALARM "}", true, false, {}},
        FieldCase{"event_a_number",
                  "{\"version\": 1, " GOOD_ALARM
                  R"(, "reminder": {"time": "9:30:00 PM", "armedAt": "2026-05-04T20:11:00Z", "event": 3}})",
                  true, false, {"reminder"}},
        FieldCase{"event_absent",
                  "{\"version\": 1, " GOOD_ALARM R"(, "reminder": {"time": "9:30:00 PM", "armedAt": "2026-05-04T20:11:00Z"}})",
                  true, true, {}},
        FieldCase{"alarm_not_a_time",
                  R"({"version": 1, "alarm": {"time": "25:00:00 AM", "armedAt": "2026-05-04T20:10:00Z"}, )" GOOD_REMINDER "}",
                  false, true, {"alarm"}},
        FieldCase{"alarm_time_a_number", R"({"version": 1, "alarm": {"time": 7, "armedAt": "2026-05-04T20:10:00Z"}, )" GOOD_REMINDER "}",
                  false, true, {"alarm"}},
        FieldCase{"alarm_without_moment", R"({"version": 1, "alarm": {"time": "7:00:00 AM"}, )" GOOD_REMINDER "}", false, true,
                  {"alarm"}},
        FieldCase{"alarm_a_text", R"({"version": 1, "alarm": "7:00:00 AM", )" GOOD_REMINDER "}", false, true, {"alarm"}},
        FieldCase{"reminder_bad_moment",
                  "{\"version\": 1, " GOOD_ALARM R"(, "reminder": {"time": "9:30:00 PM", "armedAt": "yesterday"}})", true,
                  false, {"reminder"}},
        FieldCase{"both_bad", R"({"version": 1, "alarm": [], "reminder": 5})", false, false, {"alarm", "reminder"}},
        FieldCase{"unknown_fields_ignored", "{\"version\": 1, \"colour\": \"blue\", " GOOD_ALARM "}", true, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A file with neither item is valid: it decodes to an empty state and is not a fault.
TEST(KeptState, VersionOnlyFileKeepsNothing)
{
    const DecodedState decoded = decodeKeptState(R"({"version": 1})");
    ASSERT_TRUE(decoded.state);
    EXPECT_TRUE(decoded.state->isEmpty());
}

struct RestoreCase {
    const char* name;
    KeptItem item;
    QDateTime now;
    // Empty when nothing is to be restored; due is then not compared.
    std::optional<Restoration::Kind> kind;
    QDateTime due;
};

class Restorations : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(Restorations, RingLateRatherThanNever)
{
    const RestoreCase& c = GetParam();
    const std::optional<Restoration> restoration = restorationOf(c.item, c.now);
    // Once both sides agree on having a value, a restoration that exists guarantees that c.kind
    // can be dereferenced below.
    ASSERT_EQ(restoration.has_value(), c.kind.has_value());
    if (!restoration)
        return;
    EXPECT_EQ(restoration->kind, *c.kind);
    EXPECT_EQ(restoration->due, c.due);
}

// The due moment is the first time the armed time comes round strictly after the moment of
// setting. Set on 4 May at 22:10 for 7:00:00 AM, it is due on 5 May at 07:00; set at 07:00:00
// exactly, it is also due the next day. Coming back at 07:00:00 still counts as armed, at 07:00:01
// as missed. After days away the due moment stays 5 May and does not move on to the latest
// morning.
INSTANTIATE_TEST_SUITE_P(
    Cases, Restorations,
    ::testing::Values(
        RestoreCase{"nothing_armed", {}, at(5, 6, 0), std::nullopt, {}},
        // Set at 10:10 PM for 7 AM: a restart before 7 AM keeps it armed for that morning.
        RestoreCase{"back_before_its_time", {"7:00:00 AM", at(4, 22, 10)}, at(5, 6, 59, 59),
                    Restoration::Kind::Armed, at(5, 7, 0)},
        RestoreCase{"back_at_its_second", {"7:00:00 AM", at(4, 22, 10)}, at(5, 7, 0), Restoration::Kind::Armed,
                    at(5, 7, 0)},
        RestoreCase{"back_a_second_late", {"7:00:00 AM", at(4, 22, 10)}, at(5, 7, 0, 1), Restoration::Kind::Missed,
                    at(5, 7, 0)},
        RestoreCase{"down_for_days", {"7:00:00 AM", at(4, 22, 10)}, at(9, 12, 0), Restoration::Kind::Missed,
                    at(5, 7, 0)},
        // Set for a time already past today: it was for tomorrow, not missed today.
        RestoreCase{"set_after_its_time_today", {"7:00:00 AM", at(4, 8, 0)}, at(4, 9, 0), Restoration::Kind::Armed,
                    at(5, 7, 0)},
        RestoreCase{"set_at_its_own_second", {"7:00:00 AM", at(4, 7, 0)}, at(4, 7, 30), Restoration::Kind::Armed,
                    at(5, 7, 0)},
        RestoreCase{"midnight", {"12:00:00 AM", at(4, 23, 59, 30)}, at(5, 0, 0, 10), Restoration::Kind::Missed,
                    at(5, 0, 0)},
        // A clock set back below the moment of setting: nothing has come round yet.
        RestoreCase{"clock_set_back", {"7:00:00 AM", at(4, 22, 10)}, at(3, 12, 0), Restoration::Kind::Armed,
                    at(5, 7, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

// The parts come back as texts with their leading zeros, "05" and not "5". A text with words where
// the digits belong gives no selection.
TEST(KeptState, SelectorsOfAnArmedTime)
{
    const std::optional<TimeOfDaySelection> selection = selectionOfArmedTime("12:05:09 PM");
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->hour, "12");
    EXPECT_EQ(selection->minute, "05");
    EXPECT_EQ(selection->second, "09");
    EXPECT_EQ(selection->meridiem, "PM");
    EXPECT_FALSE(selectionOfArmedTime("Hour:Minute(s):Second AM"));
}

class StateStoreTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    // Uses home and is used by store, so these three members must stay in this order. Neither
    // level of the path exists at first, which leaves the making of both to save() or writeFile().
    QString folder = home.filePath("state/vellori");
    StateStore store{folder};

    // Puts raw bytes where the store looks, bypassing save(). A failed ASSERT here leaves only
    // this helper, not the test that called it. The file is flushed and closed when it goes out of
    // scope.
    void writeFile(const QByteArray& text)
    {
        QDir().mkpath(folder);
        QFile file(store.filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

TEST_F(StateStoreTest, NoFileIsNothingKeptAndNoFault)
{
    const StateStore::Loaded loaded = store.load();
    EXPECT_TRUE(loaded.state.isEmpty());
    // A missing file is the normal first start and must stay distinct from a file that cannot be
    // used.
    EXPECT_TRUE(loaded.fault.isEmpty());
}

TEST_F(StateStoreTest, SavesIntoAFolderItMakesAndReadsBack)
{
    // An empty text means the save succeeded; otherwise the text is the fault.
    EXPECT_EQ(store.save(bothArmed), "");
    const StateStore::Loaded loaded = store.load();
    EXPECT_TRUE(loaded.fault.isEmpty()) << loaded.fault.toStdString();
    EXPECT_EQ(loaded.state, bothArmed);
    // Replaced whole: no temporary file is left beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"state.json"});
}

TEST_F(StateStoreTest, BadFilesAreFaultsThatASaveReplaces)
{
    const QByteArray tooBig(5 * 1024 * 1024, '{');
    for (const QByteArray& text : {QByteArray("{\"version\": 1, \"alarm\": {"), QByteArray("garbage"), tooBig}) {
        writeFile(text);
        const StateStore::Loaded loaded = store.load();
        EXPECT_TRUE(loaded.state.isEmpty());
        // The message has to name the file, which the decoder alone cannot do because it sees only
        // the bytes.
        EXPECT_TRUE(loaded.fault.contains(store.filePath())) << loaded.fault.toStdString();
        // Saving even an empty state replaces the bad file, so the next load is free of faults.
        EXPECT_EQ(store.save(KeptState{}), "");
        EXPECT_TRUE(store.load().fault.isEmpty());
    }
}

TEST_F(StateStoreTest, UnreadableFileIsAFaultNotACrash)
{
    writeFile("{\"version\": 1}");
    QFile::setPermissions(store.filePath(), QFileDevice::WriteOwner);
    // Root reads a file whatever its mode, so a trial open decides whether the case can be set up
    // at all.
    if (QFile(store.filePath()).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running as a user who reads every file";
    EXPECT_FALSE(store.load().fault.isEmpty());
    // The old file's mode must neither block the save nor carry over to the new file, or the load
    // that follows would fail.
    EXPECT_EQ(store.save(bothArmed), "");
    EXPECT_EQ(store.load().state, bothArmed);
}

TEST_F(StateStoreTest, FolderInTheWayIsAFaultOnBothSides)
{
    // mkpath makes every level, so state.json itself becomes a folder. It can be neither read as a
    // file nor replaced by one.
    QDir().mkpath(store.filePath());  // a folder where the file belongs
    EXPECT_FALSE(store.load().fault.isEmpty());
    EXPECT_FALSE(store.save(bothArmed).isEmpty());
}

TEST_F(StateStoreTest, FolderAndFileArePrivate)
{
    ASSERT_EQ(store.save(bothArmed), "");
    // The word struct is needed because the function stat hides the type of the same name.
    struct stat status{};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0);
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky,
    // so those three must be clear as well.
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(store.filePath()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);

    // A folder and file left open by an earlier version are closed at the next save.
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    ::chmod(QFile::encodeName(store.filePath()).constData(), 0644);
    // Folder and file both exist by now, so this shows that the modes are set on every save and
    // not only on creation.
    ASSERT_EQ(store.save(KeptState{}), "");
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(store.filePath()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST_F(StateStoreTest, ALinkIsReplacedNeverWrittenThrough)
{
    const QString target = home.filePath("notes.txt");
    QFile notes(target);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("my own notes\n");
    notes.close();
    QDir().mkpath(folder);
    // The first argument is the existing file, the second the link to make; the folder for the
    // link has to exist beforehand.
    ASSERT_TRUE(QFile::link(target, store.filePath()));

    ASSERT_EQ(store.save(bothArmed), "");
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), "my own notes\n");
    const QFileInfo kept(store.filePath());
    // Both checks are needed, because isFile() follows a link and would also be true for a link to
    // a regular file.
    EXPECT_FALSE(kept.isSymLink());
    EXPECT_TRUE(kept.isFile());
    EXPECT_EQ(store.load().state, bothArmed);
}

// A real file system that is full: a small tmpfs mounted for the test (needs root, as the
// test command runs; elsewhere it says why it cannot run).
class FullDiskTest : public ::testing::Test {
protected:
    QTemporaryDir mountPoint;
    // Tells TearDown whether there is anything to unmount; TearDown also runs after SetUp has
    // skipped the test.
    bool mounted = false;

    void SetUp() override
    {
        const QByteArray where = QFile::encodeName(mountPoint.path());
        // The 64k limit is 16 blocks of 4096 bytes: enough for the small state files, and quickly
        // filled.
        mounted = ::mount("vellori-test", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") == 0;
        if (!mounted)
            GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                         << "); the full-disk case needs root in a mount namespace that allows it";
    }
    // Runs before the members are destroyed, so the mount is gone when QTemporaryDir removes its
    // folder. MNT_DETACH lets the unmount succeed even if a file there is still open.
    void TearDown() override
    {
        if (mounted)
            ::umount2(QFile::encodeName(mountPoint.path()).constData(), MNT_DETACH);
    }
    // Takes every free block, so that the next write of any size fails.
    void fill()
    {
        // Unbuffered, so that each write reports what the file system accepted. With a buffer,
        // writes would seem to succeed until a later flush.
        QFile filler(mountPoint.filePath("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        // Takes, byte by byte, any room too small for a whole block. Failing to open it is fine,
        // since the disk is then already full.
        QFile small(mountPoint.filePath("filler-tail"));
        if (small.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            while (small.write("x", 1) == 1) {
            }
    }
};

TEST_F(FullDiskTest, AFailedWriteKeepsThePreviousFileWhole)
{
    StateStore store(mountPoint.filePath("state/vellori"));
    // Must come before fill(): the test needs a good earlier file to compare with.
    ASSERT_EQ(store.save(bothArmed), "");
    QFile file(store.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    fill();

    const KeptState changed{.alarm = {"8:15:00 PM", at(4, 23, 0)}, .reminder = bothArmed.reminder, .event = "Dentist"};
    const QString fault = store.save(changed);
    EXPECT_TRUE(fault.contains(store.filePath())) << fault.toStdString();
    // The system's own words for a full disk must reach the message, so the reason is not
    // swallowed on the way.
    EXPECT_TRUE(fault.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << fault.toStdString();

    // Opened again by path, so it reads whatever now stands there; a handle kept open from before
    // could still show a file that had been replaced.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(store.load().state, bothArmed);
    // Nothing half-written is left behind to fill the folder further.
    EXPECT_EQ(QDir(QFileInfo(store.filePath()).absolutePath()).entryList(QDir::Files), QStringList{"state.json"});

    // Room again: the change is kept.
    QFile::remove(mountPoint.filePath("filler"));
    // Removing the large filler frees enough blocks, and the same store object works again after
    // its failure.
    EXPECT_EQ(store.save(changed), "");
    EXPECT_EQ(store.load().state, changed);
}

TEST(StateStoreFolder, FollowsXdgStateHomeAndIgnoresARelativeOne)
{
    // The environment belongs to the whole process, so the value is put back at the end for the
    // tests that follow.
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/tmp/some-state");
    EXPECT_EQ(StateStore::defaultFolder(), "/tmp/some-state/vellori");
    // A relative path is treated like an unset variable: both give .local/state/vellori under the
    // home folder.
    qputenv("XDG_STATE_HOME", "relative/state");
    EXPECT_EQ(StateStore::defaultFolder(), QDir::home().filePath(".local/state/vellori"));
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(StateStore::defaultFolder(), QDir::home().filePath(".local/state/vellori"));
    if (!saved.isNull())
        qputenv("XDG_STATE_HOME", saved);
}

} // namespace
} // namespace vellori
