// From speak() to sound: until the first audio is handed to the audio sink's buffer, until
// the sink has sent audio on to the sound server, and until the server reports it playing.
// The last two need a sound server (run under scripts/headless.sh).
#include <algorithm>
#include <vector>
#include <QApplication>
#include <QAudioSink>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <benchmark/benchmark.h>

#include "character/speech/SinkAudioOutput.h"
#include "character/speech/SpeechPresenter.h"

using namespace vellori;

namespace {

const QString sentence = QStringLiteral("Hello, I am Merlin. It is nine o'clock.");
const QRect figure(400, 300, 128, 128);

// The real sink output, noting when the presenter first hands it audio.
class TimedOutput : public AudioOutput {
public:
    void begin() override
    {
        firstWriteNs = -1;
        sink.begin();
    }
    void write(const QByteArray& pcm) override
    {
        if (firstWriteNs < 0 && !pcm.isEmpty())
            firstWriteNs = clock.nsecsElapsed();
        sink.write(pcm);
    }
    void end() override { sink.end(); }
    void discard() override { sink.discard(); }
    std::optional<qint64> playedMicroseconds() const override { return sink.playedMicroseconds(); }

    SinkAudioOutput sink;
    QElapsedTimer clock;
    qint64 firstWriteNs = -1;
};

enum class Milestone { HandedToSink, SentToServer, ServerPlaying };

constexpr int speeches = 30;

void waitMilliseconds(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Speaks the sentence again and again on one presenter (as the program does) and reports
// the median; the first speech, which opens the audio stream, is reported on its own.
void measure(benchmark::State& state, Milestone milestone)
{
    if (milestone != Milestone::HandedToSink && QMediaDevices::defaultAudioOutput().isNull()) {
        state.SkipWithError("no sound server");
        return;
    }
    for (auto _ : state) {
        auto timed = std::make_unique<TimedOutput>();
        TimedOutput& output = *timed;
        SpeechPresenter presenter(std::move(timed));
        std::vector<double> milliseconds;
        for (int speech = 0; speech < speeches; ++speech) {
            const qint64 takenBefore = output.sink.bytesTaken();
            output.clock.start();
            presenter.speak(sentence, figure);
            const auto reached = [&] {
                switch (milestone) {
                case Milestone::HandedToSink:
                    return output.firstWriteNs >= 0;
                case Milestone::SentToServer:
                    return output.sink.bytesTaken() > takenBefore;
                case Milestone::ServerPlaying:
                    return output.playedMicroseconds().value_or(0) > 0;
                }
                return false;
            };
            while (!reached() && output.clock.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            const qint64 elapsedNs = milestone == Milestone::HandedToSink
                ? output.firstWriteNs
                : output.clock.nsecsElapsed();
            milliseconds.push_back(double(elapsedNs) / 1e6);
            presenter.stop();
            waitMilliseconds(100);  // let the server settle between speeches
        }
        const double first = milliseconds.front();
        std::sort(milliseconds.begin(), milliseconds.end());
        const double median = milliseconds[milliseconds.size() / 2];
        state.SetIterationTime(median / 1e3);
        state.counters["median_ms"] = median;
        state.counters["first_ms"] = first;
        state.counters["max_ms"] = milliseconds.back();
    }
}

void speakToSinkBuffer(benchmark::State& state) { measure(state, Milestone::HandedToSink); }
void speakToSoundServer(benchmark::State& state) { measure(state, Milestone::SentToServer); }
void speakToServerPlaying(benchmark::State& state) { measure(state, Milestone::ServerPlaying); }

BENCHMARK(speakToSinkBuffer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(speakToSoundServer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(speakToServerPlaying)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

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
