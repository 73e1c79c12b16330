// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RunningCopy.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QThread>

namespace vellori {
namespace {

const QByteArray comeForwardRequest = QByteArrayLiteral("come-forward\n");
const QByteArray comingAnswer = QByteArrayLiteral("coming\n");
// Longer than any request: a caller that sends more without a line's end is not a later start.
constexpr qsizetype longestLine = 256;

std::optional<sockaddr_un> addressOf(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (size_t(name.size()) >= sizeof(address.sun_path))
        return std::nullopt;
    std::copy(name.begin(), name.end(), address.sun_path);
    return address;
}

// A connected socket, or -1 when nobody listens at the path (yet).
int connectTo(const QString& path)
{
    const std::optional<sockaddr_un> address = addressOf(path);
    if (!address)
        return -1;
    // Non-blocking, so that a copy whose queue of callers is full cannot hold this start.
    const int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (connection >= 0 && ::connect(connection, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0)
        return connection;
    if (connection >= 0)
        ::close(connection);
    return -1;
}

// Sends the request and reads the answer's line, by the deadline.
bool askToComeForward(int connection, const QDeadlineTimer& deadline)
{
    if (::send(connection, comeForwardRequest.constData(), size_t(comeForwardRequest.size()), MSG_NOSIGNAL)
        != comeForwardRequest.size())
        return false;
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() < longestLine) {
        pollfd readable{connection, POLLIN, 0};
        const int ready = ::poll(&readable, 1, int(std::max<qint64>(deadline.remainingTime(), 0)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char buffer[64];
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            return false;
        answer.append(buffer, got);
    }
    return answer.left(answer.indexOf('\n') + 1) == comingAnswer;
}

bool fromThisUser(int connection)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

} // namespace

// One later start's connection and what it has sent so far.
struct RunningCopy::Caller {
    int connection = -1;
    QSocketNotifier* readable = nullptr;
    QByteArray received;
};

RunningCopy::RunningCopy(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath))
{
}

RunningCopy::~RunningCopy()
{
    for (const std::unique_ptr<Caller>& caller : callers_)
        ::close(caller->connection);
    if (listener_ >= 0) {
        ::close(listener_);
        ::unlink(QFile::encodeName(socketPath_).constData());
    }
    if (lockFile_ >= 0)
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
    listen();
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
        const int connection = connectTo(socketPath_);
        if (connection < 0) {
            QThread::msleep(100);
            continue;
        }
        const bool answered = askToComeForward(connection, deadline);
        ::close(connection);
        return answered;
    }
    return false;
}

void RunningCopy::listen()
{
    const QByteArray path = QFile::encodeName(socketPath_);
    const std::optional<sockaddr_un> address = addressOf(socketPath_);
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Whatever lies at the socket's path is a leftover of a copy that died.
    ::unlink(path.constData());
    // The folder is this user's alone; the socket is too.
    if (!address || listener_ < 0 || ::bind(listener_, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0
        || ::chmod(path.constData(), 0600) != 0 || ::listen(listener_, 16) != 0) {
        const int error = address ? errno : ENAMETOOLONG;
        qWarning("Vellori: later starts cannot reach this copy: %s", std::strerror(error));
        if (listener_ >= 0)
            ::close(listener_);
        listener_ = -1;
        return;
    }
    listening_ = new QSocketNotifier(listener_, QSocketNotifier::Read, this);
    connect(listening_, &QSocketNotifier::activated, this, &RunningCopy::acceptCallers);
}

void RunningCopy::acceptCallers()
{
    while (true) {
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (connection < 0)
            return;
        // Only this user may talk to the running copy.
        if (!fromThisUser(connection)) {
            ::close(connection);
            continue;
        }
        auto caller = std::make_unique<Caller>();
        caller->connection = connection;
        caller->readable = new QSocketNotifier(connection, QSocketNotifier::Read, this);
        connect(caller->readable, &QSocketNotifier::activated, this, [this, added = caller.get()] { readFrom(*added); });
        callers_.push_back(std::move(caller));
    }
}

void RunningCopy::readFrom(Caller& caller)
{
    char buffer[256];
    ssize_t got = 0;
    while ((got = ::recv(caller.connection, buffer, sizeof buffer, 0)) > 0)
        caller.received.append(buffer, got);
    const bool ended = got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR);
    int requests = 0;
    for (qsizetype end = caller.received.indexOf('\n'); end >= 0; end = caller.received.indexOf('\n')) {
        const QByteArray line = caller.received.left(end + 1);
        caller.received.remove(0, end + 1);
        if (line != comeForwardRequest)
            continue;
        ::send(caller.connection, comingAnswer.constData(), size_t(comingAnswer.size()), MSG_NOSIGNAL);
        ++requests;
    }
    if (ended || caller.received.size() > longestLine)
        dropCaller(caller);
    // Last: what the window does on it may run events that reach this caller again.
    for (int request = 0; request < requests; ++request)
        emit laterStartSeen();
}

void RunningCopy::dropCaller(Caller& caller)
{
    ::close(caller.connection);
    // Its notifier is the one being handled: it goes once the handling is over.
    caller.readable->setEnabled(false);
    caller.readable->deleteLater();
    std::erase_if(callers_, [&caller](const std::unique_ptr<Caller>& kept) { return kept.get() == &caller; });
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
