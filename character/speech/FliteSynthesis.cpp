// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/speech/FliteSynthesis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <map>
#include <mutex>
#include <optional>
#include <vector>
#include <dlfcn.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

extern "C" {
#include <flite/flite.h>
}

#include "character/speech/ClauseOpening.h"
#include "character/speech/PhonemeVisemes.h"
#include "character/speech/RateConverter.h"

namespace vellori {

namespace {

// Voices share the library's lexicon and their own data: one synthesis at a time.
std::mutex fliteLock;
bool fliteReady = false;
// Loaded voices by name; null for one that failed, so it is not tried again.
std::map<QString, cst_voice*> loadedVoices;

const QString voicePrefix = QStringLiteral("libflite_cmu_us_");
const QString voiceSuffix = QStringLiteral(".so.1");

// Sentences are synthesised a clause at a time, so that the first words play while the
// rest is made; a long first clause begins with its opening (see ClauseOpening.h).
constexpr int utteranceTokens = 24;
// Silence kept before and after each clause: Flite pads each with a pause of its own.
constexpr double leadingSilenceSeconds = 0.03;
constexpr double trailingSilenceSeconds = 0.12;
// The opening and the whole clause overlap by this much where they are joined.
constexpr double spliceSeconds = 0.01;

QString libraryFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&flite_init), &info) || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

bool openFlite()
{
    if (!fliteReady)
        fliteReady = flite_init() == 0;
    return fliteReady;
}

cst_voice* voiceNamed(const QString& name)
{
    if (!openFlite())
        return nullptr;
    if (auto known = loadedVoices.find(name); known != loadedVoices.end())
        return known->second;
    cst_voice* voice = nullptr;
    // The name comes from the user's settings: only a plain name may reach a file path.
    static const QRegularExpression plainName(QStringLiteral("^[a-z0-9]{1,32}$"));
    if (plainName.match(name).hasMatch()) {
        const QString file = libraryFolder() + u'/' + voicePrefix + name + voiceSuffix;
        if (void* library = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL)) {
            using Register = cst_voice* (*)(const char*);
            const QByteArray symbol = "register_cmu_us_" + name.toLatin1();
            if (auto reg = reinterpret_cast<Register>(dlsym(library, symbol.constData())))
                voice = reg(nullptr);
        }
    }
    if (!voice)
        qWarning("The Flite voice '%s' cannot be loaded: espeak-ng speaks instead", qUtf8Printable(name));
    loadedVoices[name] = voice;
    return voice;
}

Viseme visemeForFlitePhone(const char* phone)
{
    const std::string_view name(phone);
    if (name == "pau" || name.empty())
        return Viseme::Rest;
    static const std::map<std::string_view, Viseme> shapes{
        {"m", Viseme::Closed},  {"b", Viseme::Closed},  {"p", Viseme::Closed},  {"f", Viseme::Teeth},
        {"v", Viseme::Teeth},   {"th", Viseme::Teeth},  {"dh", Viseme::Teeth},  {"s", Viseme::Teeth},
        {"z", Viseme::Teeth},   {"sh", Viseme::Teeth},  {"zh", Viseme::Teeth},  {"t", Viseme::Teeth},
        {"d", Viseme::Teeth},   {"n", Viseme::Teeth},   {"l", Viseme::Teeth},   {"ch", Viseme::Teeth},
        {"jh", Viseme::Teeth},  {"ao", Viseme::Round},  {"ow", Viseme::Round},  {"oy", Viseme::Round},
        {"uh", Viseme::Round},  {"uw", Viseme::Round},  {"w", Viseme::Round},   {"r", Viseme::Round},
        {"er", Viseme::Round},  {"iy", Viseme::Wide},   {"ih", Viseme::Wide},   {"ey", Viseme::Wide},
        {"eh", Viseme::Wide},   {"y", Viseme::Wide},    {"ae", Viseme::Wide}};
    const auto found = shapes.find(name);
    return found == shapes.end() ? Viseme::Open : found->second;
}

// A token as read from the text, kept so that a clause can be synthesised twice.
struct Token {
    std::string name;
    std::string whitespace;
    std::string prepunctuation;
    std::string punctuation;
    int bytePosition = 0;
};

// Which part of an utterance's sound is kept: all of it, the opening up to where the
// first word after it begins, or the whole clause's from there on.
enum class TakePart { Whole, Opening, Rest };

struct Take {
    TakePart part = TakePart::Whole;
    int splitToken = 0;  // the first token that the opening leaves to the rest
};

struct Synthesis {
    const ChunkConsumer* consume = nullptr;
    std::vector<int> utf16OfByte;  // per byte of the UTF-8 text, plus one past the end
    double gain = 1.0;
    bool cancelled = false;
    qint64 emittedSamples = 0;     // at speechSampleRate, handed to the consumer
    SpliceFade splice;
    // The take being streamed.
    Take take;
    int keepFrom = 0;              // its samples at the voice's rate that are kept
    int keepUntil = 0;
    qint64 takeBase = 0;           // where its first kept sample plays
    qint64 holdFrom = 0;           // the opening's samples from here on go to the splice
    qint64 takeOutput = 0;         // samples it has converted so far
    bool openingDone = false;      // the opening has all it says: its synthesis may stop
    bool converting = false;       // the take's samples still go through the converter
    std::optional<RateConverter> converter;

    qint64 outputSample(double seconds, int voiceRate) const
    {
        const double kept = std::max(0.0, seconds - double(keepFrom) / voiceRate);
        return takeBase + qint64(kept * speechSampleRate);
    }
    int utf16Index(int byte) const
    {
        return utf16OfByte[size_t(std::clamp(byte, 0, int(utf16OfByte.size()) - 1))];
    }
};

double wordStart(const cst_item* word)
{
    return ffeature_float(word, "R:SylStructure.daughter1.daughter1.R:Segment.p.end");
}

// Where the take is split: the start of the first word from the split token on.
std::optional<double> splitTime(const cst_utterance* utterance, int splitToken)
{
    int index = 0;
    for (const cst_item* token = relation_head(utt_relation(utterance, "Token")); token;
         token = item_next(token), ++index)
        if (index >= splitToken && item_daughter(token))
            return wordStart(item_daughter(token));
    return std::nullopt;
}

// The stretch of the take's sound that is kept; returns where it is split, if it is.
double keepStretch(Synthesis& synthesis, const cst_utterance* utterance, int voiceRate)
{
    double soundStart = 0;
    double soundEnd = 0;
    for (const cst_item* segment = relation_head(utt_relation(utterance, "Segment")); segment;
         segment = item_next(segment)) {
        const double end = item_feat_float(segment, "end");
        const bool pause = cst_streq(item_feat_string(segment, "name"), "pau");
        if (pause && soundEnd == 0)
            soundStart = end;
        if (!pause)
            soundEnd = end;
    }
    const double leading = std::max(0.0, soundStart - leadingSilenceSeconds);
    const double trailing = soundEnd + trailingSilenceSeconds;
    const double half = spliceSeconds / 2;
    switch (synthesis.take.part) {
    case TakePart::Whole:
        synthesis.keepFrom = int(leading * voiceRate);
        synthesis.keepUntil = int(trailing * voiceRate);
        return trailing;
    case TakePart::Opening: {
        const double split = std::max(splitTime(utterance, synthesis.take.splitToken).value_or(trailing), leading + half);
        synthesis.keepFrom = int(leading * voiceRate);
        synthesis.keepUntil = int((split + half) * voiceRate);
        synthesis.holdFrom = synthesis.outputSample(split - half, voiceRate);
        return split;
    }
    case TakePart::Rest: {
        // Nothing left to say when no word follows the opening's.
        const double split = splitTime(utterance, synthesis.take.splitToken).value_or(trailing + half);
        synthesis.keepFrom = int(std::max(0.0, split - half) * voiceRate);
        synthesis.keepUntil = std::max(int(trailing * voiceRate), synthesis.keepFrom);
        return split;
    }
    }
    return trailing;
}

// Where the take's sound starts and ends, and its word and mouth marks.
void beginTake(Synthesis& synthesis, const cst_utterance* utterance, int voiceRate, SpeechChunk& chunk)
{
    synthesis.takeBase = synthesis.emittedSamples;
    synthesis.takeOutput = 0;
    synthesis.holdFrom = std::numeric_limits<qint64>::max();
    if (synthesis.converter)
        synthesis.converter->restart();
    else
        synthesis.converter.emplace(voiceRate, speechSampleRate, synthesis.gain);
    synthesis.converting = true;
    const double split = keepStretch(synthesis, utterance, voiceRate);
    const TakePart part = synthesis.take.part;
    // The opening marks what comes before the split, the rest what comes after it.
    const auto ours = [part, split](double seconds) {
        switch (part) {
        case TakePart::Whole:
            return true;
        case TakePart::Opening:
            return seconds < split;
        case TakePart::Rest:
            return seconds >= split - 1e-6;
        }
        return true;
    };
    for (const cst_item* segment = relation_head(utt_relation(utterance, "Segment")); segment;
         segment = item_next(segment)) {
        const double start = item_prev(segment) ? item_feat_float(item_prev(segment), "end") : 0.0;
        if (ours(start))
            chunk.mouths.append({synthesis.outputSample(start, voiceRate), visemeForFlitePhone(item_feat_string(segment, "name"))});
    }
    int index = 0;
    for (const cst_item* token = relation_head(utt_relation(utterance, "Token")); token;
         token = item_next(token), ++index) {
        const cst_item* word = item_daughter(token);
        const bool opening = index < synthesis.take.splitToken;
        if (!word || (part == TakePart::Opening && !opening) || (part == TakePart::Rest && opening))
            continue;  // punctuation alone says nothing; each word is marked by one take
        const int byteStart = item_feat_int(token, "file_pos");
        const int byteEnd = byteStart + int(cst_strlen(item_feat_string(token, "name")));
        const int textStart = synthesis.utf16Index(byteStart);
        chunk.words.append({textStart, synthesis.utf16Index(byteEnd) - textStart,
                            synthesis.outputSample(wordStart(word), voiceRate)});
    }
}

// Hands the converted samples on: the opening's end is held for the splice, and the
// take after it fades in over what is held.
void emitSamples(Synthesis& synthesis, SpeechChunk& chunk)
{
    const qint64 converted = chunk.pcm.size() / 2;
    const qint64 position = synthesis.takeBase + synthesis.takeOutput;
    synthesis.takeOutput += converted;
    if (synthesis.take.part == TakePart::Opening && position + converted > synthesis.holdFrom) {
        const qsizetype kept = qsizetype(std::max<qint64>(0, synthesis.holdFrom - position)) * 2;
        synthesis.splice.hold(chunk.pcm.mid(kept));
        chunk.pcm.truncate(kept);
    } else if (synthesis.splice.holding()) {
        synthesis.splice.fadeInto(chunk.pcm);
    }
    synthesis.emittedSamples += chunk.pcm.size() / 2;
    synthesis.cancelled = !(*synthesis.consume)(std::move(chunk));
}

int onAudio(const cst_wave* wave, int start, int size, int last, cst_audio_streaming_info* info)
{
    auto& synthesis = *static_cast<Synthesis*>(info->userdata);
    if (synthesis.cancelled)
        return CST_AUDIO_STREAM_STOP;
    SpeechChunk chunk;
    if (start == 0)
        beginTake(synthesis, info->utt, wave->sample_rate, chunk);
    const int from = std::max(start, synthesis.keepFrom);
    const int until = std::min(start + size, synthesis.keepUntil);
    if (until > from)
        synthesis.converter->convert(wave->samples + from, until - from, chunk.pcm);
    if (synthesis.converting && (last || start + size >= synthesis.keepUntil)) {
        synthesis.converter->finish(chunk.pcm);
        synthesis.converting = false;
    }
    emitSamples(synthesis, chunk);
    // The opening need not make the words it only looked ahead to.
    synthesis.openingDone = synthesis.take.part == TakePart::Opening && start + size >= synthesis.keepUntil;
    return synthesis.cancelled || synthesis.openingDone ? CST_AUDIO_STREAM_STOP : CST_AUDIO_STREAM_CONT;
}

std::vector<int> utf16OfBytes(const QString& text)
{
    std::vector<int> indices;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const char32_t code = text[index].isHighSurrogate() && index + 1 < text.size()
            ? QChar::surrogateToUcs4(text[index], text[index + 1]) : text[index].unicode();
        const int bytes = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        for (int byte = 0; byte < bytes; ++byte)
            indices.push_back(int(index));
        if (code >= 0x10000)
            ++index;
    }
    indices.push_back(int(text.size()));
    return indices;
}

bool endsClause(const char* postPunctuation)
{
    return std::strpbrk(postPunctuation, ".!?:;,") != nullptr;
}

// Synthesises `count` tokens of a clause as one utterance and streams the take's part of
// it; false when cut short.
bool sayTokens(const Token* tokens, int count, const Take& take, cst_voice* voice, Synthesis& synthesis,
               const VoiceSettings& settings)
{
    cst_utterance* utterance = new_utterance();
    cst_relation* relation = utt_relation_create(utterance, "Token");
    for (const Token* token = tokens; token != tokens + count; ++token) {
        cst_item* item = relation_append(relation, nullptr);
        item_set_string(item, "name", token->name.c_str());
        item_set_string(item, "whitespace", token->whitespace.c_str());
        item_set_string(item, "prepunctuation", token->prepunctuation.c_str());
        item_set_string(item, "punc", token->punctuation.c_str());
        item_set_int(item, "file_pos", token->bytePosition);
    }
    cst_audio_streaming_info* info = new_audio_streaming_info();
    info->asc = onAudio;
    info->userdata = &synthesis;
    feat_set(utterance->features, "streaming_info", audio_streaming_info_val(info));
    // 160 words a minute is about Flite's own pace; pitch 50 is the voice's own.
    feat_set_float(utterance->features, "duration_stretch", float(std::clamp(160.0 / std::max(settings.rate, 1), 0.4, 2.5)));
    feat_set_float(utterance->features, "f0_shift", float(std::pow(2.0, (std::clamp(settings.pitch, 0, 100) - 50) / 100.0)));
    synthesis.take = take;
    synthesis.openingDone = false;
    utterance = flite_do_synth(utterance, voice, utt_synth_tokens);
    const bool interrupted = !utterance || feat_present(utterance->features, "Interrupted");
    if (utterance)
        delete_utterance(utterance);
    return (!interrupted || synthesis.openingDone) && !synthesis.cancelled;
}

// Synthesises a clause; the first of a text begins with its opening when it is long.
bool sayClause(const std::vector<Token>& clause, bool first, cst_voice* voice, Synthesis& synthesis,
               const VoiceSettings& settings)
{
    const int count = int(clause.size());
    std::vector<std::string_view> names;
    for (const Token& token : clause)
        names.emplace_back(token.name);
    const std::optional<ClauseOpening> opening = first ? clauseOpening(names) : std::nullopt;
    if (!opening)
        return sayTokens(clause.data(), count, {}, voice, synthesis, settings);
    return sayTokens(clause.data(), opening->madeTokens, {TakePart::Opening, opening->saidTokens}, voice, synthesis,
                     settings)
        && sayTokens(clause.data(), count, {TakePart::Rest, opening->saidTokens}, voice, synthesis, settings);
}

} // namespace

QStringList fliteVoices()
{
    QStringList names;
    const QString folder = libraryFolder();
    if (folder.isEmpty())
        return names;
    for (const QString& file : QDir(folder).entryList({voicePrefix + u'*' + voiceSuffix}, QDir::Files))
        names << file.mid(voicePrefix.size(), file.size() - voicePrefix.size() - voiceSuffix.size());
    names.sort();
    return names;
}

bool loadFliteVoice(const QString& name)
{
    std::lock_guard lock(fliteLock);
    return voiceNamed(name) != nullptr;
}

SynthesisOutcome synthesizeWithFlite(const QString& text, const VoiceSettings& settings, const ChunkConsumer& consume)
{
    std::lock_guard lock(fliteLock);
    cst_voice* voice = voiceNamed(settings.voice);
    if (!voice)
        return SynthesisOutcome::Failed;
    const QByteArray utf8 = text.toUtf8();
    Synthesis synthesis;
    synthesis.consume = &consume;
    synthesis.utf16OfByte = utf16OfBytes(text);
    synthesis.gain = std::clamp(settings.volume, 0, 200) / 100.0;

    const cst_features* features = voice->features;
    cst_tokenstream* stream = ts_open_string(utf8.constData(),
                                             get_param_string(features, "text_whitespace", nullptr),
                                             get_param_string(features, "text_singlecharsymbols", nullptr),
                                             get_param_string(features, "text_prepunctuation", nullptr),
                                             get_param_string(features, "text_postpunctuation", nullptr));
    if (!stream)
        return SynthesisOutcome::Failed;
    bool going = true;
    bool first = true;
    std::vector<Token> clause;
    int searchFrom = 0;
    while (going && !ts_eof(stream)) {
        const char* name = ts_get(stream);
        if (cst_strlen(name) == 0 && cst_strlen(stream->prepunctuation) == 0 && cst_strlen(stream->postpunctuation) == 0)
            continue;
        // Where the token's own text starts: tokens come in order, so it is the next place
        // the text holds it.
        const char* found = std::strstr(utf8.constData() + searchFrom, name);
        const int byteStart = found ? int(found - utf8.constData()) : searchFrom;
        searchFrom = byteStart + int(cst_strlen(name));
        clause.push_back({name, stream->whitespace, stream->prepunctuation, stream->postpunctuation, byteStart});
        if (int(clause.size()) >= utteranceTokens || endsClause(stream->postpunctuation)) {
            going = sayClause(clause, std::exchange(first, false), voice, synthesis, settings);
            clause.clear();
        }
    }
    if (going && !clause.empty())
        going = sayClause(clause, first, voice, synthesis, settings);
    ts_close(stream);
    // The opening's end is still held when the clause after it had nothing more to say.
    if (going && synthesis.splice.holding()) {
        SpeechChunk chunk;
        chunk.pcm = synthesis.splice.release();
        going = consume(std::move(chunk));
        synthesis.cancelled = !going;
    }
    if (synthesis.cancelled)
        return SynthesisOutcome::Cancelled;
    return going ? SynthesisOutcome::Completed : SynthesisOutcome::Failed;
}

} // namespace vellori
