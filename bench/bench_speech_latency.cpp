// SPDX-License-Identifier: GPL-3.0-or-later
// Speech as the user meets it, on the sound server's null sink (run inside
// scripts/headless.sh): how long from speak() until the first audio is at the server and
// until it plays at the sink, for the first sentence after start (the presenter made a
// second before, as the program loads its character before it appears and speaks), the
// first after 16 s of silence and the others;
// and how far the balloon's words are from the voice: the moment the balloon shows a word
// against the moment the sink plays that word, over several sentences.
//
// The sink's sound is read from its monitor through a record stream whose timing reports
// place the recorded frames on the monotonic clock; speech onsets are found in it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <pulse/pulseaudio.h>

#include "character/speech/FliteSynthesis.h"
#include "character/speech/SpeechBalloon.h"
#include "character/speech/SpeechPresenter.h"
#include "character/speech/SpokenText.h"

using namespace vellori;

namespace {

const QRect figure(400, 300, 128, 128);
const QStringList sentences{
    QStringLiteral("Hello, I am Merlin. It is nine o'clock."),
    QStringLiteral("Please choose appropriate values from the given fields!"),
    QStringLiteral("Time for some music, right?"),
    QStringLiteral("Your media stream has ended. How about another number?"),
    QStringLiteral("Alarm settings accepted!"),
    // Long first clauses, which a synthesiser that makes a clause before its first sample
    // keeps the listener waiting for.
    QStringLiteral("Remember to take the cake out of the oven at five o'clock this evening."),
    QStringLiteral("The time is 4:15:30 PM"),
};

constexpr int monitorRate = 44100;

qint64 nowUs()
{
    return qint64(pa_rtclock_now());
}

// Records the default sink's monitor, mono 16-bit, and tells when each frame played.
class SinkMonitor {
public:
    SinkMonitor()
    {
        loop_ = pa_threaded_mainloop_new();
        pa_threaded_mainloop_start(loop_);
        pa_threaded_mainloop_lock(loop_);
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "speech benchmark");
        pa_context_set_state_callback(context_, [](pa_context* context, void* self) {
            if (pa_context_get_state(context) == PA_CONTEXT_READY)
                static_cast<SinkMonitor*>(self)->record();
        }, this);
        pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
        pa_threaded_mainloop_unlock(loop_);
    }
    ~SinkMonitor()
    {
        pa_threaded_mainloop_lock(loop_);
        for (pa_stream* stream : {stream_, silence_}) {
            if (stream) {
                pa_stream_disconnect(stream);
                pa_stream_unref(stream);
            }
        }
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }

    bool recording()
    {
        std::lock_guard guard(lock_);
        return ready_;
    }
    qsizetype frames()
    {
        std::lock_guard guard(lock_);
        return qsizetype(samples_.size());
    }
    // When `frame` played: each piece read carries its own time (its arrival less the
    // stream's latency); the pieces of the half second from `frame` on agree on it to
    // within their jitter, and their median is taken.
    double playedUs(qsizetype frame)
    {
        std::lock_guard guard(lock_);
        std::vector<double> estimates;
        for (const Piece& piece : pieces_)
            if (piece.firstFrame >= frame && piece.firstFrame < frame + monitorRate / 2)
                estimates.push_back(piece.playedUs - double(piece.firstFrame - frame) * 1e6 / monitorRate);
        if (estimates.empty())
            return 0;
        std::nth_element(estimates.begin(), estimates.begin() + estimates.size() / 2, estimates.end());
        return estimates[estimates.size() / 2];
    }
    // When the piece holding `frame` reached this process: the server had the audio
    // before it mixed it into the sink, and that before the monitor passed it on.
    double arrivedUs(qsizetype frame)
    {
        std::lock_guard guard(lock_);
        for (auto piece = pieces_.rbegin(); piece != pieces_.rend(); ++piece)
            if (piece->firstFrame <= frame)
                return piece->arrivedUs;
        return 0;
    }
    // The first frame from `from` on whose 1 ms is louder than a whisper.
    std::optional<qsizetype> onsetAfter(qsizetype from)
    {
        std::lock_guard guard(lock_);
        constexpr qsizetype window = monitorRate / 1000;
        for (qsizetype frame = from; frame + window < qsizetype(samples_.size()); frame += 4) {
            double energy = 0;
            for (qsizetype index = frame; index < frame + window; ++index)
                energy += double(samples_[index]) * samples_[index];
            if (std::sqrt(energy / window) > 300)
                return frame;
        }
        return std::nullopt;
    }

private:
    void record()
    {
        const pa_sample_spec format{PA_SAMPLE_S16LE, monitorRate, 1};
        // An idle sink feeds its monitor nothing and wakes up with a jolt; silence played
        // throughout keeps it running, so that its timing is steady from the first sentence.
        silence_ = pa_stream_new(context_, "silence", &format, nullptr);
        pa_stream_set_write_callback(silence_, [](pa_stream* stream, size_t, void*) {
            for (size_t length = pa_stream_writable_size(stream); length > 0 && length != size_t(-1);
                 length = pa_stream_writable_size(stream)) {
                void* data = nullptr;
                if (pa_stream_begin_write(stream, &data, &length) < 0 || !data)
                    return;
                std::fill_n(static_cast<char*>(data), length, 0);
                pa_stream_write(stream, data, length, nullptr, 0, PA_SEEK_RELATIVE);
            }
        }, nullptr);
        // No pre-buffer: the server may ask for less than a default one holds, and the
        // stream would then never start.
        const pa_buffer_attr silenceBuffer{uint32_t(-1), uint32_t(pa_usec_to_bytes(100'000, &format)), 0,
                                           uint32_t(-1), uint32_t(-1)};
        pa_stream_connect_playback(silence_, nullptr, &silenceBuffer, PA_STREAM_ADJUST_LATENCY, nullptr,
                                   nullptr);
        stream_ = pa_stream_new(context_, "sink monitor", &format, nullptr);
        pa_stream_set_read_callback(stream_, [](pa_stream*, size_t, void* self) {
            static_cast<SinkMonitor*>(self)->take();
        }, this);
        pa_stream_set_state_callback(stream_, [](pa_stream* stream, void* self) {
            auto* monitor = static_cast<SinkMonitor*>(self);
            std::lock_guard guard(monitor->lock_);
            monitor->ready_ = pa_stream_get_state(stream) == PA_STREAM_READY;
        }, this);
        pa_buffer_attr buffer{uint32_t(-1), uint32_t(-1), uint32_t(-1), uint32_t(-1),
                              uint32_t(pa_usec_to_bytes(5000, &format))};
        const char* sink = "@DEFAULT_MONITOR@";
        pa_stream_connect_record(stream_, sink, &buffer,
                                 pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING
                                                   | PA_STREAM_AUTO_TIMING_UPDATE));
    }
    void take()
    {
        const void* data = nullptr;
        size_t length = 0;
        while (pa_stream_readable_size(stream_) > 0 && pa_stream_peek(stream_, &data, &length) == 0) {
            if (length == 0)
                break;
            pa_usec_t latency = 0;
            int negative = 0;
            const bool timed = pa_stream_get_latency(stream_, &latency, &negative) == 0;
            std::lock_guard guard(lock_);
            // The first frame of this piece played `latency` ago (or will, if negative).
            if (timed)
                pieces_.push_back({qsizetype(samples_.size()),
                                   double(nowUs()) + (negative ? double(latency) : -double(latency)),
                                   double(nowUs())});
            const auto* samples = static_cast<const qint16*>(data);
            if (data)
                samples_.insert(samples_.end(), samples, samples + length / 2);
            else
                samples_.resize(samples_.size() + length / 2, 0);  // a hole: silence
            pa_stream_drop(stream_);
        }
    }

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_stream* silence_ = nullptr;
    std::mutex lock_;
    struct Piece {
        qsizetype firstFrame = 0;
        double playedUs = 0;   // when the piece's first frame played
        double arrivedUs = 0;  // when the piece reached this process
    };
    bool ready_ = false;
    std::vector<qint16> samples_;
    std::vector<Piece> pieces_;
};

const SpeechBalloon* balloonOnScreen()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* balloon = qobject_cast<const SpeechBalloon*>(widget))
            return balloon;
    return nullptr;
}

// Runs the event loop for a while, asleep between events as the program's is: a loop that
// polls would take a core from the synthesis it measures.
void spin(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Spoken {
    qint64 requestUs = 0;
    qsizetype fromFrame = 0;
    std::vector<qint64> wordShownUs;  // when the balloon first showed each word
    SynthesizedSpeech synthesis;
};

// The voice of each run: espeak-ng's English, or the Flite voice the program prefers.
VoiceSettings voiceOfEngine(int engine)
{
    VoiceSettings voice;
    if (engine == 1) {
        voice.engine = SpeechEngine::Flite;
        voice.voice = QStringLiteral("awb");
    }
    return voice;
}

// Speaks `text` and notes when the balloon shows each of its words.
Spoken speak(SpeechPresenter& presenter, SinkMonitor& monitor, const QString& text, const VoiceSettings& voice)
{
    Spoken spoken;
    // espeak-ng carries pauses and intonation over from the text it said last, so a second
    // synthesis of the same text is the one that matches the presenter's, which follows it.
    // The presenter says dates and times as a person reads them, and marks each spoken word
    // on the stretch of the shown text it stands for: the first word of each stretch is
    // when the balloon should show it.
    const SpokenText reading(text, dateOrderOf(QLocale::system()));
    synthesizeWhole(reading.text(), voice);
    spoken.synthesis = synthesizeWhole(reading.text(), voice);
    QList<WordMark> shownWords;
    for (WordMark word : std::as_const(spoken.synthesis.words)) {
        std::tie(word.textStart, word.textLength) = reading.shownSpan(word.textStart, word.textLength);
        if (shownWords.isEmpty() || word.textStart + word.textLength > shownWords.last().textStart + shownWords.last().textLength)
            shownWords.append(word);
    }
    spoken.synthesis.words = shownWords;
    spoken.wordShownUs.assign(spoken.synthesis.words.size(), -1);
    QEventLoop loop;
    QObject::connect(&presenter, &SpeechPresenter::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20'000, &loop, &QEventLoop::quit);
    // The balloon is looked at every millisecond; the loop sleeps in between.
    QTimer look;
    look.setTimerType(Qt::PreciseTimer);
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, &loop, [&spoken] {
        const SpeechBalloon* balloon = balloonOnScreen();
        const int shown = balloon ? balloon->shownLength() : 0;
        for (qsizetype index = 0; index < spoken.synthesis.words.size(); ++index) {
            const WordMark& word = spoken.synthesis.words[index];
            if (spoken.wordShownUs[index] < 0 && shown >= word.textStart + word.textLength)
                spoken.wordShownUs[index] = nowUs();
        }
    });
    spoken.fromFrame = monitor.frames();
    spoken.requestUs = nowUs();
    presenter.speak(text, figure);
    look.start();
    loop.exec();
    return spoken;
}

qint64 firstAudibleSample(const QByteArray& pcm)
{
    const auto* samples = reinterpret_cast<const qint16*>(pcm.constData());
    constexpr qsizetype window = speechSampleRate / 1000;
    for (qsizetype sample = 0; sample + window < pcm.size() / 2; sample += 2) {
        double energy = 0;
        for (qsizetype index = sample; index < sample + window; ++index)
            energy += double(samples[index]) * samples[index];
        // The same threshold as at the monitor, which plays the speech at full volume.
        if (std::sqrt(energy / window) > 300)
            return sample;
    }
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double worst(const std::vector<double>& values)
{
    double found = 0;
    for (double value : values)
        found = std::abs(value) > std::abs(found) ? value : found;
    return found;
}

void speechInStepWithTheSink(benchmark::State& state)
{
    const VoiceSettings voice = voiceOfEngine(int(state.range(0)));
    if (voice.engine == SpeechEngine::Flite && !fliteVoices().contains(voice.voice)) {
        state.SkipWithError("the Flite voice awb is not installed");
        return;
    }
    state.SetLabel(voice.engine == SpeechEngine::Flite ? "flite awb" : "espeak-ng en");
    for (auto _ : state) {
        SinkMonitor monitor;
        // A null sink that has played nothing since it was loaded passes its monitor only
        // a few stray blocks for its first seconds: wait until the sound flows.
        for (QElapsedTimer waited; !waited.isValid() || waited.elapsed() < 10'000;) {
            if (!waited.isValid())
                waited.start();
            spin(50);
            if (monitor.frames() >= monitorRate / 2)
                break;
        }
        if (!monitor.recording() || monitor.frames() < monitorRate / 2) {
            state.SkipWithError("no sound server to record (run inside scripts/headless.sh)");
            return;
        }
        std::vector<Spoken> spoken;
        enum class Moment { FirstAfterStart, FirstAfterSilence, Later };
        std::vector<Moment> moments;
        {
            // As at the program's start: the character is loaded, then appears (about a
            // second) before the first Speak.
            SpeechPresenter presenter;
            presenter.setVoice(voice);
            spin(1000);
            for (int round = 0; round < 2; ++round) {
                for (const QString& sentence : sentences) {
                    moments.push_back(spoken.empty() ? Moment::FirstAfterStart
                                      : moments.size() == sentences.size() ? Moment::FirstAfterSilence
                                                                            : Moment::Later);
                    spoken.push_back(speak(presenter, monitor, sentence, voice));
                    spin(400);
                }
                if (round == 0)
                    spin(16'000);  // long enough for the stream to pause
            }
            spin(500);
        }
        std::vector<double> laterServer;
        std::vector<double> laterPlaying;
        std::vector<double> wordOffsets;
        for (size_t index = 0; index < spoken.size(); ++index) {
            const Spoken& speech = spoken[index];
            const std::optional<qsizetype> onset = monitor.onsetAfter(speech.fromFrame);
            if (!onset) {
                state.SkipWithError("a sentence never reached the sink");
                return;
            }
            // When the speech's first sample (silent or not) played at the sink, and at the
            // latest reached the server.
            const double leadingUs = double(firstAudibleSample(speech.synthesis.pcm)) * 1e6 / speechSampleRate;
            const double audioStartUs = monitor.playedUs(*onset) - leadingUs;
            const double playingMs = (audioStartUs - double(speech.requestUs)) / 1e3;
            const double serverMs = (monitor.arrivedUs(*onset) - leadingUs - double(speech.requestUs)) / 1e3;
            switch (moments[index]) {
            case Moment::FirstAfterStart:
                state.counters["server_first_after_start_ms"] = serverMs;
                state.counters["playing_first_after_start_ms"] = playingMs;
                break;
            case Moment::FirstAfterSilence:
                state.counters["server_first_after_16s_ms"] = serverMs;
                state.counters["playing_first_after_16s_ms"] = playingMs;
                break;
            case Moment::Later:
                laterServer.push_back(serverMs);
                laterPlaying.push_back(playingMs);
                break;
            }
            for (qsizetype word = 0; word < speech.synthesis.words.size(); ++word) {
                if (speech.wordShownUs[word] < 0)
                    continue;
                const double heardUs = audioStartUs
                    + double(speech.synthesis.words[word].sample) * 1e6 / speechSampleRate;
                wordOffsets.push_back((double(speech.wordShownUs[word]) - heardUs) / 1e3);
            }
            // Each sentence on its own, for a figure that needs explaining.
            std::fprintf(stderr, "sentence %zu: server %.1f ms, playing %.1f ms, words off by:", index, serverMs,
                         playingMs);
            for (qsizetype word = 0; word < speech.synthesis.words.size(); ++word)
                std::fprintf(stderr, " %.0f", (double(speech.wordShownUs[word]) - audioStartUs) / 1e3
                                                  - double(speech.synthesis.words[word].sample) * 1e3 / speechSampleRate);
            std::fprintf(stderr, " ms\n");
        }
        state.counters["server_later_median_ms"] = median(laterServer);
        state.counters["server_later_worst_ms"] = worst(laterServer);
        state.counters["playing_later_median_ms"] = median(laterPlaying);
        state.counters["playing_later_worst_ms"] = worst(laterPlaying);
        state.counters["word_offset_median_ms"] = median(wordOffsets);
        state.counters["word_offset_worst_ms"] = worst(wordOffsets);
        state.counters["words"] = double(wordOffsets.size());
        state.SetIterationTime(median(laterServer) / 1e3);
    }
}

// Argument 0: espeak-ng, 1: Flite.
BENCHMARK(speechInStepWithTheSink)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
