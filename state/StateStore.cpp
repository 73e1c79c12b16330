// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/StateStore.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vellori {

namespace {
// Far beyond any alarm and reminder; a bigger file is not ours and is not read into memory.
constexpr qint64 largestFile = 4 * 1024 * 1024;

QString systemFault(const QString& what)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
}

// The folder holds the reminder's text: only its owner may look in. One left open by an
// earlier version is closed again.
QString makePrivateFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("cannot make the folder %1").arg(info.absolutePath());
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) == 0)
        return QString();
    if (errno != EEXIST)
        return systemFault(folder);
    struct stat status{};
    if (::stat(path.constData(), &status) != 0)
        return systemFault(folder);
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("%1 is not a folder").arg(folder);
    if (status.st_uid == ::geteuid() && (status.st_mode & 077) != 0)
        ::chmod(path.constData(), status.st_mode & 0700);
    return QString();
}

// Writes every byte or says why not.
bool writeWhole(int descriptor, const QByteArray& text)
{
    qsizetype written = 0;
    while (written < text.size()) {
        const ssize_t step = ::write(descriptor, text.constData() + written, size_t(text.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            return false;
        written += step;
    }
    return true;
}

// A new private file beside the old one, renamed over it only once every byte is on disk:
// a full disk or an I/O error leaves the old file whole. The rename replaces a link itself,
// never what it points to.
QString replaceFile(const QString& path, const QByteArray& text)
{
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);  // mode 0600
    if (descriptor < 0)
        return systemFault(path);
    const bool written = writeWhole(descriptor, text) && ::fsync(descriptor) == 0;
    const int writeErrno = errno;
    const bool closed = ::close(descriptor) == 0;
    if (!written || !closed || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        const int failure = !written ? writeErrno : errno;
        ::unlink(temporary.constData());
        errno = failure;
        return systemFault(path);
    }
    // The rename itself survives a power cut only once the folder is on disk too.
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return QString();
}

} // namespace

StateStore::StateStore(QString folder) : folder_(std::move(folder)) {}

QString StateStore::defaultFolder()
{
    // Relative values are to be ignored, as the base directory rules say.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(base).filePath(QStringLiteral("vellori"));
}

QString StateStore::filePath() const
{
    return QDir(folder_).filePath(QStringLiteral("state.json"));
}

StateStore::Loaded StateStore::load() const
{
    QFile file(filePath());
    if (!file.exists())
        return {};
    const QFileInfo info(file);
    if (!info.isFile())
        return {{}, QStringLiteral("%1 is not a file").arg(filePath())};
    if (info.size() > largestFile)
        return {{}, QStringLiteral("%1 is %2 bytes, too big").arg(filePath()).arg(info.size())};
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("%1: %2").arg(filePath(), file.errorString())};
    const DecodedState decoded = decodeKeptState(file.read(largestFile));
    if (!decoded.state)
        return {{}, QStringLiteral("%1: %2").arg(filePath(), decoded.fault)};
    if (!decoded.fault.isEmpty())
        return {*decoded.state, QStringLiteral("%1: %2").arg(filePath(), decoded.fault), decoded.lostItems};
    return {*decoded.state, QString(), {}};
}

QString StateStore::save(const KeptState& state) const
{
    if (const QString fault = makePrivateFolder(folder_); !fault.isEmpty())
        return fault;
    return replaceFile(filePath(), encodeKeptState(state));
}

} // namespace vellori
