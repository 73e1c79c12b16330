// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/speech/FliteSynthesis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

#include "character/speech/PhonemeVisemes.h"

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
// rest is made; the first clause is kept short because nothing plays until it is made.
constexpr int firstUtteranceTokens = 6;
constexpr int utteranceTokens = 24;
// Silence kept before and after each clause: Flite pads each with a pause of its own.
constexpr double leadingSilenceSeconds = 0.03;
constexpr double trailingSilenceSeconds = 0.12;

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

// Linear interpolation from the voice's rate to speechSampleRate, one clause at a time.
class RateConverter {
public:
    RateConverter(int fromRate, double gain) : step_(double(fromRate) / speechSampleRate), gain_(gain) {}

    void convert(const short* samples, int count, QByteArray& out)
    {
        for (int index = 0; index < count; ++index) {
            const double current = samples[index];
            // Output samples that fall between the previous input sample and this one.
            while (position_ <= 1.0) {
                const double value = previous_ + (current - previous_) * position_;
                const qint16 sample = qint16(std::clamp(value * gain_, -32768.0, 32767.0));
                out.append(reinterpret_cast<const char*>(&sample), 2);
                position_ += step_;
            }
            position_ -= 1.0;
            previous_ = current;
        }
    }

private:
    double step_;
    double gain_;
    double position_ = 1.0;
    double previous_ = 0;
};

struct Synthesis {
    const ChunkConsumer* consume = nullptr;
    std::vector<int> utf16OfByte;  // per byte of the UTF-8 text, plus one past the end
    double gain = 1.0;
    bool cancelled = false;
    qint64 producedSamples = 0;   // at speechSampleRate, over the clauses before this one
    // The clause being streamed.
    int keepFrom = 0;             // its samples at the voice's rate that are kept
    int keepUntil = 0;
    std::optional<RateConverter> converter;

    qint64 outputSample(double seconds, int voiceRate) const
    {
        const double kept = std::max(0.0, seconds - double(keepFrom) / voiceRate);
        return producedSamples + qint64(kept * speechSampleRate);
    }
    int utf16Index(int byte) const
    {
        return utf16OfByte[size_t(std::clamp(byte, 0, int(utf16OfByte.size()) - 1))];
    }
};

// Where the clause's sound starts and ends, and its word and mouth marks.
void beginClause(Synthesis& synthesis, const cst_utterance* utterance, int voiceRate, SpeechChunk& chunk)
{
    cst_relation* segments = utt_relation(utterance, "Segment");
    double soundStart = 0;
    double soundEnd = 0;
    for (const cst_item* segment = relation_head(segments); segment; segment = item_next(segment)) {
        const double end = item_feat_float(segment, "end");
        const bool pause = cst_streq(item_feat_string(segment, "name"), "pau");
        if (pause && soundEnd == 0)
            soundStart = end;
        if (!pause)
            soundEnd = end;
    }
    synthesis.keepFrom = int(std::max(0.0, soundStart - leadingSilenceSeconds) * voiceRate);
    synthesis.keepUntil = int((soundEnd + trailingSilenceSeconds) * voiceRate);
    synthesis.converter.emplace(voiceRate, synthesis.gain);

    for (const cst_item* segment = relation_head(segments); segment; segment = item_next(segment)) {
        const double start = item_prev(segment) ? item_feat_float(item_prev(segment), "end") : 0.0;
        chunk.mouths.append({synthesis.outputSample(start, voiceRate), visemeForFlitePhone(item_feat_string(segment, "name"))});
    }
    for (const cst_item* token = relation_head(utt_relation(utterance, "Token")); token; token = item_next(token)) {
        const cst_item* word = item_daughter(token);
        if (!word)
            continue;  // punctuation alone says nothing
        const double start = ffeature_float(word, "R:SylStructure.daughter1.daughter1.R:Segment.p.end");
        const int byteStart = item_feat_int(token, "file_pos");
        const int byteEnd = byteStart + int(cst_strlen(item_feat_string(token, "name")));
        const int textStart = synthesis.utf16Index(byteStart);
        chunk.words.append({textStart, synthesis.utf16Index(byteEnd) - textStart, synthesis.outputSample(start, voiceRate)});
    }
}

int onAudio(const cst_wave* wave, int start, int size, int last, cst_audio_streaming_info* info)
{
    auto& synthesis = *static_cast<Synthesis*>(info->userdata);
    if (synthesis.cancelled)
        return CST_AUDIO_STREAM_STOP;
    SpeechChunk chunk;
    if (start == 0)
        beginClause(synthesis, info->utt, wave->sample_rate, chunk);
    const int from = std::max(start, synthesis.keepFrom);
    const int until = std::min(start + size, synthesis.keepUntil);
    if (until > from)
        synthesis.converter->convert(wave->samples + from, until - from, chunk.pcm);
    if (last) {
        // The next clause's marks count from the end of this one.
        synthesis.producedSamples = synthesis.outputSample(double(synthesis.keepUntil) / wave->sample_rate, wave->sample_rate);
    }
    synthesis.cancelled = !(*synthesis.consume)(std::move(chunk));
    return synthesis.cancelled ? CST_AUDIO_STREAM_STOP : CST_AUDIO_STREAM_CONT;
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

// Synthesises the tokens gathered so far as one clause; false when cut short.
bool sayClause(cst_utterance* utterance, cst_voice* voice, Synthesis& synthesis, const VoiceSettings& settings)
{
    cst_audio_streaming_info* info = new_audio_streaming_info();
    info->asc = onAudio;
    info->userdata = &synthesis;
    feat_set(utterance->features, "streaming_info", audio_streaming_info_val(info));
    // 160 words a minute is about Flite's own pace; pitch 50 is the voice's own.
    feat_set_float(utterance->features, "duration_stretch", float(std::clamp(160.0 / std::max(settings.rate, 1), 0.4, 2.5)));
    feat_set_float(utterance->features, "f0_shift", float(std::pow(2.0, (std::clamp(settings.pitch, 0, 100) - 50) / 100.0)));
    utterance = flite_do_synth(utterance, voice, utt_synth_tokens);
    const bool interrupted = !utterance || feat_present(utterance->features, "Interrupted");
    if (utterance)
        delete_utterance(utterance);
    return !interrupted && !synthesis.cancelled;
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
    int limit = firstUtteranceTokens;
    cst_utterance* utterance = nullptr;
    cst_relation* tokens = nullptr;
    int count = 0;
    int searchFrom = 0;
    while (going && !ts_eof(stream)) {
        const char* token = ts_get(stream);
        if (cst_strlen(token) == 0 && cst_strlen(stream->prepunctuation) == 0 && cst_strlen(stream->postpunctuation) == 0)
            continue;
        if (!utterance) {
            utterance = new_utterance();
            tokens = utt_relation_create(utterance, "Token");
            count = 0;
        }
        cst_item* item = relation_append(tokens, nullptr);
        item_set_string(item, "name", token);
        item_set_string(item, "whitespace", stream->whitespace);
        item_set_string(item, "prepunctuation", stream->prepunctuation);
        item_set_string(item, "punc", stream->postpunctuation);
        // Where the token's own text starts: tokens come in order, so it is the next place
        // the text holds it.
        const char* found = std::strstr(utf8.constData() + searchFrom, token);
        const int byteStart = found ? int(found - utf8.constData()) : searchFrom;
        searchFrom = byteStart + int(cst_strlen(token));
        item_set_int(item, "file_pos", byteStart);
        if (++count >= limit || endsClause(stream->postpunctuation)) {
            going = sayClause(utterance, voice, synthesis, settings);
            utterance = nullptr;
            limit = utteranceTokens;
        }
    }
    if (going && utterance)
        going = sayClause(utterance, voice, synthesis, settings);
    else if (utterance)
        delete_utterance(utterance);
    ts_close(stream);
    if (synthesis.cancelled)
        return SynthesisOutcome::Cancelled;
    return going ? SynthesisOutcome::Completed : SynthesisOutcome::Failed;
}

} // namespace vellori
