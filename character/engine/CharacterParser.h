// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads a character file into CharacterData, validating every field, the art and the rig.

#include <QByteArray>
#include <QDir>
#include <QString>

#include "character/engine/CharacterData.h"

namespace vellori {

// Bounds that keep a hostile or broken file from exhausting memory or time.
struct CharacterLimits {
    static constexpr qsizetype maxFileBytes = 4 * 1024 * 1024;
    static constexpr qsizetype maxArtBytes = 2 * 1024 * 1024;
    static constexpr int maxParts = 128;
    static constexpr int maxAnimations = 256;
    // An animation holds the request queue for its length (a looping one for one pass):
    // a window's request waits at most this long behind anything the file asks for.
    // Merlin's longest takes about 4 s.
    static constexpr int maxKeysPerAnimation = 64;
    static constexpr int maxKeysInAll = 4096;
    static constexpr int maxDurationMs = 8000;
    static constexpr int minSide = 16;
    static constexpr int maxSide = 512;
    static constexpr qsizetype maxSoundBytes = 2 * 1024 * 1024;
    static constexpr qsizetype maxSoundNameLength = 64;
};

class CharacterParser {
public:
    // Throws PlatformError naming the fault (without the file name). Sounds that keys
    // name are looked up in `soundFolder`.
    static CharacterData parse(const QByteArray& bytes, const QDir& soundFolder = QDir());
    // Throws PlatformError "Cannot load character file '<path>': <fault>". Sounds sit
    // beside the file.
    static CharacterData parseFile(const QString& path);
};

} // namespace vellori
