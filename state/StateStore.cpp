// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/StateStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vellori {

namespace {
// Far beyond any alarm and reminder; a bigger file is not ours and is not read into memory.
constexpr qint64 largestFile = 4 * 1024 * 1024;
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
    return {*decoded.state, QString()};
}

QString StateStore::save(const KeptState& state) const
{
    if (!QDir().mkpath(folder_))
        return QStringLiteral("cannot make the folder %1").arg(folder_);
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("%1: %2").arg(filePath(), file.errorString());
    const QByteArray text = encodeKeptState(state);
    if (file.write(text) != text.size() || !file.commit())
        return QStringLiteral("%1: %2").arg(filePath(), file.errorString());
    return QString();
}

} // namespace vellori
