// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/DataFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vellori {

DataFolders DataFolders::current()
{
    return {qEnvironmentVariable("VELLORI_ASSETS"), QCoreApplication::applicationDirPath(),
            QStringLiteral(VELLORI_BUILD_FOLDER), QStringLiteral(VELLORI_SOURCE_ASSETS)};
}

QString DataFolders::installed() const
{
    return QDir::cleanPath(programFolder + QStringLiteral("/../share/vellori"));
}

bool DataFolders::runsFromBuildFolder() const
{
    if (programFolder.isEmpty() || buildFolder.isEmpty())
        return false;
    // Compared folder by folder, so that build-fuzz is not taken for build.
    const QString program = QDir::cleanPath(programFolder) + QLatin1Char('/');
    const QString build = QDir::cleanPath(buildFolder) + QLatin1Char('/');
    return program.startsWith(build);
}

QStringList DataFolders::searchPath() const
{
    QStringList folders;
    if (!overridden.isEmpty())
        folders << overridden;
    if (!programFolder.isEmpty())
        folders << installed();
    // An installed copy never reaches back into the tree it was built from.
    if (runsFromBuildFolder())
        folders << sourceAssets;
    return folders;
}

QString DataFolders::filePath(const QString& name) const
{
    for (const QString& folder : searchPath()) {
        const QString candidate = QDir(folder).filePath(name);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QDir(installed()).filePath(name);
}

} // namespace vellori
