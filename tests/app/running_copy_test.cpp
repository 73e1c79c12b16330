// SPDX-License-Identifier: GPL-3.0-or-later
// One running copy per session: a later start reaches the running copy through the real
// socket and lock, and what a dead copy leaves behind never blocks a start.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <future>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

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
        while (later.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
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

} // namespace
} // namespace vellori
