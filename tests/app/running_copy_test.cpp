// SPDX-License-Identifier: GPL-3.0-or-later
// One running copy per session: a later start reaches the running copy through the real
// socket and lock, and what a dead copy leaves behind never blocks a start.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <future>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/RunningCopy.h"

namespace vellori {
namespace {

class RunningCopyTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("copy.socket"));

    // A later start runs in a process of its own; here a thread stands in for it, so that
    // this thread's event loop can answer.
    std::future<RunningCopy::Role> startLater(int answerWaitMs = 5000)
    {
        return std::async(std::launch::async, [this, answerWaitMs] {
            RunningCopy later(path);
            return later.claim(answerWaitMs);
        });
    }

    // Waits for a later start while this thread's event loop runs.
    static RunningCopy::Role roleOf(std::future<RunningCopy::Role>& later)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return later.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000))
            << "the later start never decided";
        return later.get();
    }

    // A socket bound at the path with nobody listening, as a copy killed outright leaves it.
    void leaveDeadSocket()
    {
        const int leftover = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(leftover, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        ASSERT_LT(size_t(name.size()), sizeof(address.sun_path));
        std::copy(name.begin(), name.end(), address.sun_path);
        ASSERT_EQ(::bind(leftover, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(leftover);
        ASSERT_TRUE(QFile::exists(path));
    }
};

TEST_F(RunningCopyTest, LaterStartTellsTheFirstToComeForward)
{
    RunningCopy first(path);
    ASSERT_EQ(first.claim(), RunningCopy::Role::First);
    QSignalSpy seen(&first, &RunningCopy::laterStartSeen);

    auto later = startLater();
    EXPECT_EQ(roleOf(later), RunningCopy::Role::Second);
    EXPECT_EQ(seen.count(), 1);

    auto another = startLater();
    EXPECT_EQ(roleOf(another), RunningCopy::Role::Second);
    EXPECT_EQ(seen.count(), 2);
}

TEST_F(RunningCopyTest, WhatADeadCopyLeftIsTakenOver)
{
    // The lock file stays, unlocked, and the socket file stays, dead or not a socket at all.
    QFile lock(path + QStringLiteral(".lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    for (const bool socketFile : {true, false}) {
        SCOPED_TRACE(socketFile ? "dead socket" : "plain file");
        QFile::remove(path);
        if (socketFile) {
            leaveDeadSocket();
        } else {
            QFile stray(path);
            ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
            stray.write("not a socket");
        }
        RunningCopy restarted(path);
        ASSERT_EQ(restarted.claim(), RunningCopy::Role::First);
        QSignalSpy seen(&restarted, &RunningCopy::laterStartSeen);
        auto later = startLater();
        EXPECT_EQ(roleOf(later), RunningCopy::Role::Second);
        EXPECT_EQ(seen.count(), 1);
    }
}

TEST_F(RunningCopyTest, CopyThatEndedLeavesTheNextStartFirst)
{
    {
        RunningCopy ended(path);
        ASSERT_EQ(ended.claim(), RunningCopy::Role::First);
    }
    RunningCopy next(path);
    EXPECT_EQ(next.claim(), RunningCopy::Role::First);
}

TEST_F(RunningCopyTest, LiveCopyThatNeverAnswersIsReportedNotObeyed)
{
    // Something holds the lock but never listens, like a copy stuck before its event loop.
    const QByteArray lockPath = QFile::encodeName(path + QStringLiteral(".lock"));
    const int holder = ::open(lockPath.constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    RunningCopy later(path);
    EXPECT_EQ(later.claim(300), RunningCopy::Role::Unanswered);
    ::close(holder);
}

// Where the lock may live: only where no other user can write.
class PrivateRuntimeFolderTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString runtime = root.filePath("runtime");
    QString temporary = root.filePath("tmp");
    QString cache = root.filePath("cache");
    QString ownTemporary = QDir(temporary).filePath(QStringLiteral("vellori-%1").arg(::geteuid()));

    PrivateRuntimeFolderTest()
    {
        QDir().mkpath(runtime);
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
        QDir().mkpath(temporary);
        ::chmod(QFile::encodeName(temporary).constData(), 01777);
    }
    // Another local user's folder, made first: only root can stand in for that user, so the
    // tests that use this skip without root.
    void madeByAnotherUser(const QString& folder)
    {
        QDir().mkpath(folder);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    }
    static mode_t modeOf(const QString& folder)
    {
        struct stat status{};
        ::lstat(QFile::encodeName(folder).constData(), &status);
        return status.st_mode & 07777;
    }
};

TEST_F(PrivateRuntimeFolderTest, TheRuntimeDirectoryWhenItIsPrivate)
{
    EXPECT_EQ(privateRuntimeFolder(runtime, temporary, cache), runtime);
}

TEST_F(PrivateRuntimeFolderTest, WithoutAUsableRuntimeDirectoryAFolderOfOurOwn)
{
    for (const QString& unusable : {QString(), QStringLiteral("relative/run"), root.filePath("missing")}) {
        EXPECT_EQ(privateRuntimeFolder(unusable, temporary, cache), ownTemporary);
        EXPECT_EQ(modeOf(ownTemporary), 0700u);
    }
    // Open to others: not private, whoever made it.
    ::chmod(QFile::encodeName(runtime).constData(), 0755);
    EXPECT_EQ(privateRuntimeFolder(runtime, temporary, cache), ownTemporary);
}

TEST_F(PrivateRuntimeFolderTest, ATakenNameInTheSharedFolderIsPassedOver)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder that another user owns";
    madeByAnotherUser(ownTemporary);
    const QString folder = privateRuntimeFolder(QString(), temporary, cache);
    EXPECT_EQ(folder, QDir(cache).filePath("vellori-run"));
    EXPECT_EQ(modeOf(folder), 0700u);
    madeByAnotherUser(runtime);
    EXPECT_EQ(privateRuntimeFolder(runtime, temporary, cache), folder);
}

TEST_F(PrivateRuntimeFolderTest, ALinkIsNeverFollowed)
{
    ASSERT_TRUE(QFile::link(runtime, ownTemporary));
    EXPECT_EQ(privateRuntimeFolder(QString(), temporary, cache), QDir(cache).filePath("vellori-run"));
}

// The fault as users met it: another user took the shared name first and holds its lock.
TEST_F(PrivateRuntimeFolderTest, AnotherUsersLockDoesNotStopThisStart)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder that another user owns";
    madeByAnotherUser(ownTemporary);
    const QString squatted = QDir(ownTemporary).filePath(QStringLiteral("vellori-%1-%2.socket.lock")
                                                            .arg(::geteuid())
                                                            .arg(qEnvironmentVariable("DISPLAY")));
    const int holder = ::open(QFile::encodeName(squatted).constData(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR"), savedTemporary = qgetenv("TMPDIR"),
                     savedCache = qgetenv("XDG_CACHE_HOME");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(temporary));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    const QString socketPath = runningCopySocketPath();
    auto restore = [](const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("XDG_RUNTIME_DIR", savedRuntime);
    restore("TMPDIR", savedTemporary);
    restore("XDG_CACHE_HOME", savedCache);

    EXPECT_TRUE(socketPath.startsWith(cache + "/")) << socketPath.toStdString();
    RunningCopy first(socketPath);
    EXPECT_EQ(first.claim(300), RunningCopy::Role::First);
    ::close(holder);
}

} // namespace
} // namespace vellori
