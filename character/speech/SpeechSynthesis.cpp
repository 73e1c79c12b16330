// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/speech/SpeechSynthesis.h"

#include "character/speech/EspeakSynthesis.h"
#include "character/speech/FliteSynthesis.h"

namespace vellori {

namespace {

// Typographic marks that an English voice reads as their plain forms, one for one.
char16_t plainMark(char16_t code)
{
    switch (code) {
    case u'\u2018': case u'\u2019': case u'\u2032': return u'\'';
    case u'\u201c': case u'\u201d': case u'\u2033': return u'"';
    case u'\u2010': case u'\u2011': case u'\u2012': case u'\u2013': case u'\u2014': case u'\u2212': return u'-';
    case u'\u2026': return u'.';
    case u'\u00a0': case u'\u2009': case u'\u202f': return u' ';
    default: return code;
    }
}

// A stretch of the text and whether the Flite voice says it (else espeak-ng does).
struct Run {
    qsizetype start = 0;
    qsizetype length = 0;
    bool flite = true;
};

// Words with anything beyond ASCII (other scripts, emoji, accented letters) go to espeak-ng,
// which reads or names them; the blanks after a word go with it.
QList<Run> runsOf(const QString& text)
{
    QList<Run> runs;
    qsizetype index = 0;
    while (index < text.size()) {
        const qsizetype wordStart = index;
        bool plain = true;
        for (; index < text.size() && !text[index].isSpace(); ++index)
            plain = plain && text[index].unicode() < 0x80;
        while (index < text.size() && text[index].isSpace())
            ++index;
        if (!runs.isEmpty() && runs.last().flite == plain)
            runs.last().length = index - runs.last().start;
        else
            runs.append({wordStart, index - wordStart, plain});
    }
    return runs;
}

VoiceSettings espeakInstead(const VoiceSettings& voice)
{
    VoiceSettings instead = voice;
    instead.engine = SpeechEngine::Espeak;
    instead.voice = voice.espeakFallback;
    return instead;
}

// One stretch of the text, by the engine that says it.
SynthesisOutcome synthesizeRun(const QString& part, bool flite, const VoiceSettings& voice, const ChunkConsumer& consume)
{
    return flite ? synthesizeWithFlite(part, voice, consume) : synthesizeWithEspeak(part, espeakInstead(voice), consume);
}

// Says a text with a Flite voice, handing the words it cannot say to espeak-ng; marks count
// from the start of the whole text.
SynthesisOutcome synthesizeMixed(const QString& text, const VoiceSettings& voice, const ChunkConsumer& consume)
{
    QString plain = text;
    for (QChar& character : plain)
        character = plainMark(character.unicode());
    const QList<Run> runs = runsOf(plain);
    // One engine says it all: its marks already count from the start of the text.
    if (runs.size() == 1)
        return synthesizeRun(plain, runs.first().flite, voice, consume);
    qint64 produced = 0;
    for (const Run& run : runs) {
        const QString part = plain.mid(run.start, run.length);
        // Each engine counts its marks from the start of its own part.
        const qint64 runStart = produced;
        const ChunkConsumer shifted = [&](SpeechChunk&& chunk) {
            for (WordMark& word : chunk.words) {
                word.textStart += int(run.start);
                word.sample += runStart;
            }
            for (MouthMark& mouth : chunk.mouths)
                mouth.sample += runStart;
            const qint64 samples = chunk.pcm.size() / 2;
            const bool going = consume(std::move(chunk));
            produced += samples;
            return going;
        };
        const SynthesisOutcome outcome = synthesizeRun(part, run.flite, voice, shifted);
        switch (outcome) {
        case SynthesisOutcome::Completed:
            break;
        case SynthesisOutcome::Cancelled:
        case SynthesisOutcome::Failed:
            return outcome;
        }
    }
    return SynthesisOutcome::Completed;
}

} // namespace

QString speakableText(const QString& text)
{
    QString speakable = text;
    for (QChar& character : speakable) {
        const char16_t code = character.unicode();
        const bool control = code < 0x20 || (code >= 0x7f && code < 0xa0);
        if (control && code != u'\n' && code != u'\t')
            character = u' ';
    }
    return speakable;
}

void prepareSynthesis(const VoiceSettings& voice)
{
    switch (voice.engine) {
    case SpeechEngine::Flite:
        if (loadFliteVoice(voice.voice))
            return;
        break;
    case SpeechEngine::Espeak:
        break;
    }
    prepareEspeak(voice.engine == SpeechEngine::Espeak ? voice : espeakInstead(voice));
}

SynthesisOutcome synthesizeSpeech(const QString& text, const VoiceSettings& voice, const ChunkConsumer& consume)
{
    switch (voice.engine) {
    case SpeechEngine::Flite:
        // A voice that cannot be loaded leaves the whole text to espeak-ng, never to silence.
        if (loadFliteVoice(voice.voice))
            return synthesizeMixed(speakableText(text), voice, consume);
        return synthesizeWithEspeak(text, espeakInstead(voice), consume);
    case SpeechEngine::Espeak:
        break;
    }
    return synthesizeWithEspeak(text, voice, consume);
}

SynthesizedSpeech synthesizeWhole(const QString& text, const VoiceSettings& voice)
{
    SynthesizedSpeech speech;
    speech.outcome = synthesizeSpeech(text, voice, [&speech](SpeechChunk&& chunk) {
        speech.pcm += chunk.pcm;
        speech.words += chunk.words;
        speech.mouths += chunk.mouths;
        return true;
    });
    return speech;
}

} // namespace vellori
