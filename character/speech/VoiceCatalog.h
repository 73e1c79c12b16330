// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The voices this machine can speak with, by the names the user's options keep them under:
// "flite:rms" for a Flite voice, "espeak-ng:en-gb+m3" for an espeak-ng language and variant.

#include <optional>
#include <QList>
#include <QString>
#include <QStringList>

#include "character/speech/EspeakSynthesis.h"
#include "character/speech/VoiceSettings.h"

namespace vellori {

struct VoiceChoice {
    QString name;   // as kept: "flite:rms"
    QString label;  // as shown: "rms: American English, male"
};

struct VoiceCatalog {
    QStringList fliteNames;  // "awb", "rms"...
    QList<VoiceChoice> flite;
    QList<EspeakLanguage> espeakLanguages;
    QStringList espeakVariants;
};

// Read once, at the first call: the figure asks for it when it is made, before he speaks,
// because espeak-ng's list waits for any synthesis under way.
const VoiceCatalog& installedVoices();

struct NamedVoice {
    SpeechEngine engine = SpeechEngine::Espeak;
    QString voice;  // "rms", "en-gb+m3"
};
// Nothing for a name of neither form, or with characters no voice name has.
std::optional<NamedVoice> parseVoiceName(const QString& name);
QString voiceNameOf(SpeechEngine engine, const QString& voice);

// Whether `name` is a voice of the catalog: a Flite voice, or an espeak-ng language with
// no variant or one of the variants.
bool isInstalledVoice(const VoiceCatalog& catalog, const QString& name);
// Every name a voice may be chosen by: the Flite voices, then each espeak-ng language
// (which may take a variant after '+').
QStringList voiceNames(const VoiceCatalog& catalog);
// The voice he speaks with: the chosen one, else the most natural installed, else his own.
QString effectiveVoiceName(const QString& chosen, const VoiceCatalog& catalog, const VoiceSettings& own);

// The most natural voice installed for a wizard: Flite's Scottish male voice "awb" (the
// clearest of them, and a voice of the British Isles), else another Flite voice; empty when
// there is none (the character's own espeak-ng voice then).
QString naturalVoiceName(const QStringList& fliteVoices);

} // namespace vellori
