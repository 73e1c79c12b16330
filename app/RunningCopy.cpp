// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RunningCopy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QStandardPaths>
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

QString runningCopySocketPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    // One copy per desktop: the display is part of the name.
    QString display = qEnvironmentVariable("DISPLAY", qEnvironmentVariable("WAYLAND_DISPLAY"));
    display.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return QDir(folder).filePath(QStringLiteral("vellori-%1-%2.socket").arg(getuid()).arg(display));
}

} // namespace vellori
