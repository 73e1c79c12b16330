// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds character files on the search path and parses each one once.

#include <map>
#include <memory>
#include <QString>
#include <QStringList>

#include "character/engine/CharacterData.h"

namespace vellori {

class CharacterLibrary {
public:
    // The folders searched for a relative file name, in order: see DataFolders.
    static QStringList searchPath();
    // Throws PlatformError naming the file when it is nowhere on the search path.
    static QString locate(const QString& file);

    // Throws PlatformError naming the file and the fault.
    std::shared_ptr<const CharacterData> load(const QString& file);

private:
    std::map<QString, std::shared_ptr<const CharacterData>> loaded_;  // by absolute path
};

} // namespace vellori
