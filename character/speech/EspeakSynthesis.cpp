// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/speech/EspeakSynthesis.h"

#include <cstring>
#include <QSet>

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>
#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include "character/speech/PhonemeVisemes.h"

namespace vellori {

namespace {

// Milliseconds of audio per callback: small enough that playback can start at once.
constexpr int chunkMilliseconds = 30;

// libespeak-ng keeps all of its state in globals and is not thread-safe, so these mirror
// that: one lock for every call into it and the synthesis its callback reports to.
std::mutex libraryLock;
enum class LibraryState { Unopened, Ready, Broken };
LibraryState libraryState = LibraryState::Unopened;

struct ActiveSynthesis {
    const ChunkConsumer* consume = nullptr;
    std::vector<int> utf16Starts;  // per code point of the text, plus one past the end
    bool cancelled = false;

    int utf16Index(int codePoint) const
    {
        const int last = int(utf16Starts.size()) - 1;
        return utf16Starts[std::clamp(codePoint, 0, last)];
    }

    WordMark wordMark(const espeak_EVENT& event) const
    {
        // The library counts code points from 1.
        const int start = utf16Index(event.text_position - 1);
        const int end = utf16Index(event.text_position - 1 + std::max(event.length, 0));
        return {start, end - start, samplesFromMilliseconds(event.audio_position)};
    }
};
ActiveSynthesis* activeSynthesis = nullptr;
// Setting a voice loads its data afresh and keeps memory each time: set it only when it changes.
std::optional<VoiceSettings> appliedVoice;

std::vector<int> utf16StartsOf(const QString& text)
{
    std::vector<int> starts;
    starts.reserve(text.size() + 1);
    for (qsizetype index = 0; index < text.size(); ++index) {
        starts.push_back(int(index));
        // A surrogate pair is one code point; a lone surrogate counts as one on its own.
        if (text[index].isHighSurrogate() && index + 1 < text.size()
            && text[index + 1].isLowSurrogate())
            ++index;
    }
    starts.push_back(int(text.size()));
    return starts;
}

int onSynthesized(short* samples, int sampleCount, espeak_EVENT* events)
{
    ActiveSynthesis& synthesis = *activeSynthesis;
    if (synthesis.cancelled)
        return 1;
    SpeechChunk chunk;
    if (samples && sampleCount > 0)
        chunk.pcm = QByteArray(reinterpret_cast<const char*>(samples), sampleCount * 2);
    for (const espeak_EVENT* event = events; event && event->type != espeakEVENT_LIST_TERMINATED;
         ++event) {
        if (event->type == espeakEVENT_WORD) {
            // Now and then the library reports an empty word at a stray position.
            if (event->length > 0)
                chunk.words.append(synthesis.wordMark(*event));
        } else if (event->type == espeakEVENT_PHONEME) {
            const char* name = event->id.string;
            const auto length = std::find(name, name + sizeof event->id.string, '\0') - name;
            chunk.mouths.append({samplesFromMilliseconds(event->audio_position),
                                 visemeForPhoneme({name, size_t(length)})});
        }
    }
    if (chunk.pcm.isEmpty() && chunk.words.isEmpty() && chunk.mouths.isEmpty())
        return 0;
    synthesis.cancelled = !(*synthesis.consume)(std::move(chunk));
    return synthesis.cancelled ? 1 : 0;
}

bool openLibrary()
{
    switch (libraryState) {
    case LibraryState::Ready:
        return true;
    case LibraryState::Broken:
        return false;
    case LibraryState::Unopened:
        break;
    }
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, chunkMilliseconds, nullptr,
                                       espeakINITIALIZE_PHONEME_EVENTS
                                           | espeakINITIALIZE_DONT_EXIT);
    libraryState = rate == speechSampleRate ? LibraryState::Ready : LibraryState::Broken;
    if (libraryState == LibraryState::Ready)
        espeak_SetSynthCallback(onSynthesized);
    return libraryState == LibraryState::Ready;
}

// Listing the voices needs only the data folder's path. The phoneme tables and a language's
// dictionary load when a sentence first needs espeak-ng: with a Flite voice, the first word
// beyond ASCII, if ever.
bool findVoiceFolder()
{
    switch (libraryState) {
    case LibraryState::Ready:
        return true;
    case LibraryState::Broken:
        return false;
    case LibraryState::Unopened:
        break;
    }
    espeak_ng_InitializePath(nullptr);
    return true;
}

bool applyVoice(const VoiceSettings& voice)
{
    if (appliedVoice == voice)
        return true;
    appliedVoice.reset();
    // An unknown voice name falls back to plain English rather than silence.
    if (espeak_SetVoiceByName(voice.voice.toUtf8().constData()) != EE_OK
        && espeak_SetVoiceByName("en") != EE_OK)
        return false;
    espeak_SetParameter(espeakRATE, std::clamp(voice.rate, espeakRATE_MINIMUM, espeakRATE_MAXIMUM), 0);
    espeak_SetParameter(espeakPITCH, std::clamp(voice.pitch, 0, 100), 0);
    espeak_SetParameter(espeakRANGE, std::clamp(voice.range, 0, 100), 0);
    espeak_SetParameter(espeakVOLUME, std::clamp(voice.volume, 0, 200), 0);
    appliedVoice = voice;
    return true;
}

} // namespace

void prepareEspeak(const VoiceSettings& voice)
{
    std::lock_guard lock(libraryLock);
    if (openLibrary())
        applyVoice(voice);
}

QList<EspeakLanguage> espeakLanguages()
{
    std::lock_guard lock(libraryLock);
    QList<EspeakLanguage> languages;
    if (!findVoiceFolder())
        return languages;
    QSet<QString> seen;
    for (const espeak_VOICE* const* voice = espeak_ListVoices(nullptr); voice && *voice; ++voice) {
        if (!(*voice)->languages || !(*voice)->name)
            continue;
        // A voice speaks one or more languages ("en-gb", then "en"), each a priority byte
        // and a name; a zero priority ends the list.
        for (const char* entry = (*voice)->languages; *entry; entry += std::strlen(entry + 1) + 2) {
            const QString code = QString::fromUtf8(entry + 1);
            if (!code.isEmpty() && !seen.contains(code)) {
                seen.insert(code);
                languages.append({code, QString::fromUtf8((*voice)->name)});
            }
        }
    }
    return languages;
}

QStringList espeakVariants()
{
    std::lock_guard lock(libraryLock);
    QStringList variants;
    if (!findVoiceFolder())
        return variants;
    espeak_VOICE wanted{};
    wanted.languages = "variant";
    for (const espeak_VOICE* const* voice = espeak_ListVoices(&wanted); voice && *voice; ++voice) {
        // Identifiers read "!v/m3": the file name is what a voice name takes after "+".
        const QString identifier = QString::fromUtf8((*voice)->identifier);
        variants.append(identifier.section(u'/', -1));
    }
    variants.sort();
    return variants;
}

SynthesisOutcome synthesizeWithEspeak(const QString& text, const VoiceSettings& voice,
                                      const ChunkConsumer& consume)
{
    const QString speakable = speakableText(text);
    const QByteArray utf8 = speakable.toUtf8();

    std::lock_guard lock(libraryLock);
    if (!openLibrary() || !applyVoice(voice))
        return SynthesisOutcome::Failed;

    ActiveSynthesis synthesis{&consume, utf16StartsOf(speakable)};
    activeSynthesis = &synthesis;
    // Plain text only: no SSML and no phoneme input, so typed text is spoken as typed.
    const espeak_ERROR result = espeak_Synth(utf8.constData(), utf8.size() + 1, 0, POS_CHARACTER, 0,
                                             espeakCHARS_UTF8, nullptr, nullptr);
    activeSynthesis = nullptr;
    if (synthesis.cancelled)
        return SynthesisOutcome::Cancelled;
    return result == EE_OK ? SynthesisOutcome::Completed : SynthesisOutcome::Failed;
}

} // namespace vellori
