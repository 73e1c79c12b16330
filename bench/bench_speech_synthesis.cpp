// SPDX-License-Identifier: GPL-3.0-or-later
// How fast espeak-ng turns text into speech: the first chunk, and a whole sentence; and
// how long a Flite voice's first word beyond ASCII waits for espeak-ng, which loads its
// data only then.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include "character/speech/SpeechSynthesis.h"

using namespace vellori;

namespace {

const QString sentence = QStringLiteral("Hello, I am Merlin. It is nine o'clock in the morning. "
                                        "Shall I read the date for you?");

qint64 nanosecondsToFirstChunk(const QString& text, const VoiceSettings& voice)
{
    QElapsedTimer clock;
    clock.start();
    qint64 firstNs = 0;
    synthesizeSpeech(text, voice, [&](SpeechChunk&& chunk) {
        if (chunk.pcm.isEmpty())
            return true;
        firstNs = clock.nsecsElapsed();
        return false;
    });
    return firstNs;
}

// Registered first: espeak-ng's data is loaded once per process, by the first run.
void firstWordBeyondAscii(benchmark::State& state)
{
    VoiceSettings flite;
    flite.engine = SpeechEngine::Flite;
    flite.voice = QStringLiteral("awb");
    prepareSynthesis(flite);
    const QString text = QStringLiteral("Café au lait at nine o'clock.");
    const qint64 coldNs = nanosecondsToFirstChunk(text, flite);
    qint64 warmNs = 0;
    for (auto _ : state) {
        warmNs = nanosecondsToFirstChunk(text, flite);
        state.SetIterationTime(double(warmNs) / 1e9);
    }
    state.counters["espeak_cold_ms"] = double(coldNs) / 1e6;
    state.counters["espeak_loaded_ms"] = double(warmNs) / 1e6;
}
BENCHMARK(firstWordBeyondAscii)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

void firstChunk(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(double(nanosecondsToFirstChunk(sentence, {})) / 1e9);
}
BENCHMARK(firstChunk)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

void wholeSentence(benchmark::State& state)
{
    qint64 samples = 0;
    for (auto _ : state) {
        const SynthesizedSpeech speech = synthesizeWhole(sentence, {});
        samples += speech.sampleCount();
        benchmark::DoNotOptimize(speech.pcm.constData());
    }
    // Seconds of speech per iteration; divide by the time to get the real-time factor.
    state.counters["speech_seconds"] = benchmark::Counter(
        double(samples) / speechSampleRate / double(state.iterations()));
    state.counters["realtime_factor"] = benchmark::Counter(double(samples) / speechSampleRate,
                                                          benchmark::Counter::kIsRate);
}
BENCHMARK(wholeSentence)->Unit(benchmark::kMillisecond);

void tenThousandCharacters(benchmark::State& state)
{
    const QString page = QStringLiteral("The wizard reads a long page aloud. ").repeated(280).left(10'000);
    for (auto _ : state)
        benchmark::DoNotOptimize(synthesizeWhole(page, {}).pcm.size());
}
BENCHMARK(tenThousandCharacters)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
