// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/engine/CharacterLibrary.h"

#include <QFileInfo>

#include "base/DataFolders.h"
#include "base/PlatformError.h"
#include "character/engine/CharacterParser.h"

namespace vellori {

// Turns a character file's name into one canonical path and keeps the parsed result under it.
// Relative and absolute spellings, or links to the same file, therefore share one parsed
// character. The entries are never removed, so a file changed on disk is not read again by the
// same library.
QString CharacterLibrary::locate(const QString& file)
{
    if (QFileInfo(file).isAbsolute()) {
        if (QFileInfo(file).isFile())
            return QFileInfo(file).canonicalFilePath();
        throw PlatformError(QStringLiteral("Cannot load character file '%1': the file does not exist").arg(file).toStdString());
    }
    const DataFolders folders = DataFolders::current();
    const QFileInfo found(folders.filePath(file));
    if (found.isFile())
        return found.canonicalFilePath();
    throw PlatformError(QStringLiteral("Cannot load character file '%1': not found in %2")
                            .arg(file, folders.searchPath().join(QStringLiteral(", ")))
                            .toStdString());
}

std::shared_ptr<const CharacterData> CharacterLibrary::load(const QString& file)
{
    const QString path = locate(file);
    const auto found = loaded_.find(path);
    if (found != loaded_.end())
        return found->second;
    // A parse that throws leaves loaded_ unchanged, so the next load of that file tries again.
    auto character = std::make_shared<const CharacterData>(CharacterParser::parseFile(path));
    loaded_.emplace(path, character);
    return character;
}

} // namespace vellori
