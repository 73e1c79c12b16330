// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns plain text into speech audio with word and mouth marks, with the engine the voice
// names. Text a Flite voice cannot say (other scripts, emoji) is said by espeak-ng.

#include <functional>
#include <QByteArray>
#include <QList>
#include <QString>

#include "character/speech/SpeechMarks.h"
#include "character/speech/VoiceSettings.h"

namespace vellori {

enum class SynthesisOutcome { Completed, Cancelled, Failed };

// One piece of synthesised speech: mono 16-bit PCM at speechSampleRate and the marks
// that the synthesiser reported with it (sample positions count from the text's start).
struct SpeechChunk {
    QByteArray pcm;
    QList<WordMark> words;
    QList<MouthMark> mouths;
};

// Receives each chunk as soon as it exists; returns false to cut the synthesis short.
using ChunkConsumer = std::function<bool(SpeechChunk&& chunk)>;

// Synthesises `text` as typed: markup-looking text ("<speak>", "[[h@'loU]]") is spoken
// literally. Blocks until done, cancelled or failed. Safe to call from any thread; calls
// from several threads take turns, because the libraries keep global state. A Flite voice
// that cannot be loaded leaves the text to espeak-ng.
SynthesisOutcome synthesizeSpeech(const QString& text, const VoiceSettings& voice,
                                  const ChunkConsumer& consume);

// Loads the synthesiser's data ahead of the first text, which would otherwise wait for it.
void prepareSynthesis(const VoiceSettings& voice);

// The whole of one synthesis at once, for callers that need the full length up front.
struct SynthesizedSpeech {
    SynthesisOutcome outcome = SynthesisOutcome::Failed;
    QByteArray pcm;
    QList<WordMark> words;
    QList<MouthMark> mouths;
    qint64 sampleCount() const { return pcm.size() / 2; }
};
SynthesizedSpeech synthesizeWhole(const QString& text, const VoiceSettings& voice);

// The text handed to the synthesiser: control characters become blanks, one for one, so
// that positions in it are positions in `text`.
QString speakableText(const QString& text);

} // namespace vellori
