// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RunningCopy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QThread>

namespace vellori {
namespace {

const QByteArray comeForwardRequest = QByteArrayLiteral("come-forward\n");
const QByteArray comingAnswer = QByteArrayLiteral("coming\n");

} // namespace

RunningCopy::RunningCopy(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath))
{
    // Only this user may talk to the running copy.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &RunningCopy::answer);
}

RunningCopy::~RunningCopy()
{
    if (lockFile_ < 0)
        return;
    server_.close();
    ::close(lockFile_);
}

RunningCopy::Role RunningCopy::claim(int answerWaitMs)
{
    if (socketPath_.isEmpty()) {
        // Nowhere that only this user can write: running is better than refusing.
        qWarning("Vellori: no private folder for the running-copy lock; another copy may run");
        return Role::First;
    }
    if (!takeLock())
        return tellRunningCopy(answerWaitMs) ? Role::Second : Role::Unanswered;
    // Whatever lies at the socket's path is a leftover of a copy that died.
    QLocalServer::removeServer(socketPath_);
    if (!server_.listen(socketPath_))
        qWarning("Vellori: later starts cannot reach this copy: %s", qPrintable(server_.errorString()));
    return Role::First;
}

bool RunningCopy::takeLock()
{
    const QByteArray lockPath = QFile::encodeName(socketPath_ + QStringLiteral(".lock"));
    lockFile_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFile_ < 0) {
        // Without a lock file there is no telling; running is better than refusing.
        qWarning("Vellori: cannot open %s; another copy may run", lockPath.constData());
        return true;
    }
    if (::flock(lockFile_, LOCK_EX | LOCK_NB) == 0)
        return true;
    ::close(lockFile_);
    lockFile_ = -1;
    return false;
}

bool RunningCopy::tellRunningCopy(int answerWaitMs)
{
    // The running copy may still be starting: it holds the lock before it listens, and
    // answers once its event loop runs.
    const QDeadlineTimer deadline(answerWaitMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath_);
        if (!socket.waitForConnected(int(deadline.remainingTime()))) {
            QThread::msleep(100);
            continue;
        }
        socket.write(comeForwardRequest);
        while (!socket.canReadLine() && socket.waitForReadyRead(int(deadline.remainingTime()))) {
        }
        return socket.canReadLine() && socket.readLine() == comingAnswer;
    }
    return false;
}

void RunningCopy::answer()
{
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine()) {
                if (socket->readLine() != comeForwardRequest)
                    continue;
                socket->write(comingAnswer);
                emit laterStartSeen();
            }
        });
    }
}

namespace {

// A real folder, not a link, that this user owns and nobody else may enter.
bool isPrivateFolder(const QString& folder)
{
    struct stat status{};
    return ::lstat(QFile::encodeName(folder).constData(), &status) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

// Makes the folder 0700, or closes one of this user's own that was left open.
bool makePrivateFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    ::mkdir(path.constData(), 0700);
    struct stat status{};
    if (::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid())
        ::chmod(path.constData(), 0700);
    return isPrivateFolder(folder);
}

} // namespace

QString privateRuntimeFolder(const QString& runtimeDirectory, const QString& temporaryFolder, const QString& cacheFolder)
{
    if (!runtimeDirectory.isEmpty() && QDir::isAbsolutePath(runtimeDirectory) && isPrivateFolder(runtimeDirectory))
        return runtimeDirectory;
    // The temporary folder is shared: a name there is ours only if we made it and kept it.
    const QString temporary = QDir(temporaryFolder).filePath(QStringLiteral("vellori-%1").arg(::geteuid()));
    if (makePrivateFolder(temporary))
        return temporary;
    if (cacheFolder.isEmpty() || !QDir().mkpath(cacheFolder))
        return QString();
    const QString cached = QDir(cacheFolder).filePath(QStringLiteral("vellori-run"));
    return makePrivateFolder(cached) ? cached : QString();
}

QString runningCopySocketPath()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || QDir::isRelativePath(cache))
        cache = QDir::home().filePath(QStringLiteral(".cache"));
    const QString folder = privateRuntimeFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath(), cache);
    if (folder.isEmpty())
        return QString();
    // One copy per desktop: the display is part of the name.
    QString display = qEnvironmentVariable("DISPLAY", qEnvironmentVariable("WAYLAND_DISPLAY"));
    display.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return QDir(folder).filePath(QStringLiteral("vellori-%1-%2.socket").arg(::geteuid()).arg(display));
}

} // namespace vellori
