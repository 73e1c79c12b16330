// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a character sounds: read from its character file and the user's options, handed to
// the speech synthesiser.

#include <QString>

namespace vellori {

// espeak-ng speaks a hundred languages; Flite a few English voices that sound more natural.
enum class SpeechEngine { Espeak, Flite };

struct VoiceSettings {
    SpeechEngine engine = SpeechEngine::Espeak;
    // espeak-ng: a language with an optional variant ("en+m3"); Flite: a voice ("rms").
    QString voice = QStringLiteral("en");
    // The espeak-ng voice that says what a Flite voice cannot, or all of it if it fails.
    QString espeakFallback = QStringLiteral("en");
    int pitch = 50;                        // 0..100, 50 the voice's own
    int range = 50;                        // pitch range 0..100 (espeak-ng)
    int rate = 160;                        // words per minute, 80..450
    int volume = 100;                      // 0..200

    bool operator==(const VoiceSettings&) const = default;
};

// Mouth shapes that speech drives; a character file maps each to its own art.
enum class Viseme { Rest, Closed, Open, Wide, Round, Teeth };

} // namespace vellori
