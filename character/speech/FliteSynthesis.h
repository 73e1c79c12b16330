// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Flite engine: its English voices, each a library loaded when first used, and their
// synthesis with word and phoneme timing, converted to the speech sample rate.

#include <QString>
#include <QStringList>

#include "character/speech/SpeechSynthesis.h"

namespace vellori {

// The Flite voices installed beside the Flite library ("awb", "rms", "slt"...), sorted.
QStringList fliteVoices();

// Whether the voice loads; a voice that failed once is not tried again.
bool loadFliteVoice(const QString& name);

// Says `text`, which should hold only what an English voice can say (ASCII). Fails at
// once when the voice cannot be loaded.
SynthesisOutcome synthesizeWithFlite(const QString& text, const VoiceSettings& voice, const ChunkConsumer& consume);

} // namespace vellori
