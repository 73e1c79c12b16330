// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One running copy per desktop session: the first start holds a lock and listens on a local
// socket; a later start tells that copy to come forward and then ends.

#include <memory>
#include <vector>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace vellori {

class RunningCopy : public QObject {
    Q_OBJECT
public:
    enum class Role {
        First,       // this process is the running copy and answers later starts
        Second,      // a live copy was told to come forward
        Unanswered,  // a live copy holds the lock but did not answer in time
    };

    // `socketPath` names the socket; the lock lies beside it with ".lock" appended.
    explicit RunningCopy(QString socketPath, QObject* parent = nullptr);
    ~RunningCopy() override;

    // The lock is the kernel's, so a copy that died (even by kill -9) leaves nothing that
    // blocks the next start; its socket file is taken over.
    Role claim(int answerWaitMs = 10000);

signals:
    void laterStartSeen();

private:
    struct Caller;

    bool takeLock();
    bool tellRunningCopy(int answerWaitMs);
    void listen();
    void acceptCallers();
    void readFrom(Caller& caller);
    void dropCaller(Caller& caller);

    QString socketPath_;
    int lockFile_ = -1;
    // A plain local socket: Qt's own would map Qt Network and its libraries for one line.
    int listener_ = -1;
    QSocketNotifier* listening_ = nullptr;
    std::vector<std::unique_ptr<Caller>> callers_;
};

// The first folder that only this user can write: the runtime directory, else a folder of
// this user's own in the temporary folder, else one in the cache folder; checked for owner
// and mode, never a link. Empty when there is none.
QString privateRuntimeFolder(const QString& runtimeDirectory, const QString& temporaryFolder, const QString& cacheFolder);

// The socket's path for this user and display in that folder; empty when there is none.
QString runningCopySocketPath();

} // namespace vellori
