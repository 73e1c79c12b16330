// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the user chose for the character in his right-click menu, and where it is kept
// across starts (the user's settings, through QSettings).

#include <utility>
#include <QString>

#include "character/speech/VoiceSettings.h"

namespace vellori {

struct CharacterOptions {
    bool voice = true;       // off: the balloon alone, without a sound
    int voiceVolume = 100;   // percent of the character's own loudness
    int voiceSpeed = 100;    // percent of the character's own rate
    bool soundEffects = true;
    // His manners on the desktop.
    bool quiet = false;                  // no idle gestures: he moves only when asked
    bool stepAsideForFullScreen = true;  // hidden while a full-screen window is active
    int sizePercent = 100;               // of his design size, on top of the screen scale
    QString voiceName;       // "flite:rms", "espeak-ng:en+m3"; empty: the most natural installed
    int voicePitch = 100;    // percent of the character's own pitch

    bool operator==(const CharacterOptions&) const = default;
};

// The choices the menu offers, in percent.
inline constexpr int voiceVolumeChoices[] = {25, 50, 75, 100};
inline constexpr int voiceSpeedChoices[] = {70, 100, 130, 160};
inline constexpr int sizeChoices[] = {100, 150, 200, 300};
inline constexpr int voicePitchChoices[] = {70, 85, 100, 115, 130};

// The character's own voice at the user's volume, speed and pitch, in the voice the user
// chose (or the most natural one installed); the character's espeak-ng voice says what a
// Flite voice cannot.
VoiceSettings withOptions(const VoiceSettings& voice, const CharacterOptions& options);

// Kept in the user's settings file (INI, in the user's configuration folder).
class CharacterOptionsStore {
public:
    // `characterName` names him when his options cannot be kept.
    explicit CharacterOptionsStore(QString characterName) : characterName_(std::move(characterName)) {}

    // A setting that is missing or not one of the menu's choices reads as its default.
    CharacterOptions load() const;
    void save(const CharacterOptions& options);

private:
    QString characterName_;
};

} // namespace vellori
