// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a character sounds: read from its character file, handed to the speech synthesiser.

#include <QString>

namespace vellori {

struct VoiceSettings {
    QString voice = QStringLiteral("en");  // espeak-ng voice name, optionally with a variant ("en+m3")
    int pitch = 50;                        // espeak-ng 0..100
    int range = 50;                        // pitch range 0..100
    int rate = 160;                        // words per minute, 80..450
    int volume = 100;                      // 0..200

    bool operator==(const VoiceSettings&) const = default;
};

// Mouth shapes that speech drives; a character file maps each to its own art.
enum class Viseme { Rest, Closed, Open, Wide, Round, Teeth };

} // namespace vellori
