// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds character files among the program's data files and parses each one once, so that
// whoever shares a library (the program's pictures and its engine) shares what it parsed.

#include <map>
#include <memory>
#include <QString>

#include "character/engine/CharacterData.h"

namespace vellori {

class CharacterLibrary {
public:
    // A relative name is looked for in the data folders (base/DataFolders). Throws
    // PlatformError naming the file when it is nowhere.
    static QString locate(const QString& file);

    // Throws PlatformError naming the file and the fault.
    std::shared_ptr<const CharacterData> load(const QString& file);

private:
    std::map<QString, std::shared_ptr<const CharacterData>> loaded_;  // by absolute path
};

} // namespace vellori
