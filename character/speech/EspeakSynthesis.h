// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The espeak-ng engine: its synthesis and the voices it has.

#include <QList>
#include <QString>

#include "character/speech/SpeechSynthesis.h"

namespace vellori {

SynthesisOutcome synthesizeWithEspeak(const QString& text, const VoiceSettings& voice, const ChunkConsumer& consume);
void prepareEspeak(const VoiceSettings& voice);

// An espeak-ng language ("en-gb") with the name it gives it ("English (Great Britain)").
struct EspeakLanguage {
    QString code;
    QString name;
};
QList<EspeakLanguage> espeakLanguages();
// The variants any language may take ("m3", "klatt"), by file name.
QStringList espeakVariants();

} // namespace vellori
