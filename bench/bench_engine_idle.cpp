// SPDX-License-Identifier: GPL-3.0-or-later
// CPU used while Merlin stands on screen with nothing to do: blinks and the occasional
// idle animation only. Target: at most 0.3 % of one core over 60 s.
// VELLORI_IDLE_SECONDS shortens the watch for a quick look.
// idleAnimation plays each of his idle animations in turn, so that the cost of one, and
// of its frames on a real display, can be compared between builds without waiting for him
// to pick one himself.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "character/engine/CharacterEngine.h"
#include "character/engine/FigureWindow.h"
#include "tests/support/EngineProbe.h"

using namespace vellori;

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Idle costs nothing on the speech side; keep its audio stack out of the measurement.
class SilentSpeech : public SpeechChannel {
public:
    void setVoice(const VoiceSettings&) override {}
    void setVoiceOn(bool) override {}
    void speak(const QString&, const QRect&) override { QTimer::singleShot(0, this, &SpeechChannel::finished); }
    void setAnchor(const QRect&) override {}
    void stop() override {}
    void hideBalloon() override {}
    void setOutOfSight(bool) override {}
    bool isSpeaking() const override { return false; }
};

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void standIdle(benchmark::State& state)
{
    const int seconds = qEnvironmentVariableIsSet("VELLORI_IDLE_SECONDS") ? qEnvironmentVariableIntValue("VELLORI_IDLE_SECONDS") : 60;
    CharacterLibrary library;
    CharacterEngine engine(library, nullptr, [] { return std::make_unique<SilentSpeech>(); });
    const AgentClientId client = engine.openClient(QStringLiteral("Bench"));
    engine.load(client, QStringLiteral("Merlin"), QStringLiteral("Merlin.acs"));
    engine.moveTo(client, QStringLiteral("Merlin"), 200, 200, 0);
    engine.show(client, QStringLiteral("Merlin"), ShowArgument::Omitted);
    runFor(2000);  // let him appear and settle
    for (auto _ : state) {
        const double before = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        runFor(seconds * 1000);
        const double used = cpuSeconds() - before;
        state.SetIterationTime(wall.elapsed() / 1000.0);
        state.counters["cpu_percent"] = 100.0 * used / (wall.elapsed() / 1000.0);
        state.counters["cpu_ms"] = used * 1000.0;
    }
}
BENCHMARK(standIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Waits until the figure has nothing left to do; rarely enough not to weigh on the figure.
void waitUntilResting(const testing::EngineProbe& probe)
{
    while (!probe.settled(QStringLiteral("Merlin")))
        runFor(250);
}

// Counts the frames Qt paints into a window (where the X server keeps the picture, none).
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// One of his idle animations, by its place in the file's list, played again and again.
void idleAnimation(benchmark::State& state)
{
    CharacterLibrary library;
    CharacterEngine engine(library, nullptr, [] { return std::make_unique<SilentSpeech>(); });
    const testing::EngineProbe probe(engine);
    const AgentClientId client = engine.openClient(QStringLiteral("Bench"));
    engine.load(client, QStringLiteral("Merlin"), QStringLiteral("Merlin.acs"));
    engine.moveTo(client, QStringLiteral("Merlin"), 200, 200, 0);
    engine.show(client, QStringLiteral("Merlin"), ShowArgument::Omitted);
    waitUntilResting(probe);
    const QString name = library.load(QStringLiteral("Merlin.acs"))->roles.idle.value(int(state.range(0)));
    state.SetLabel(name.toStdString());
    PaintCounter frames;
    probe.figure(QStringLiteral("Merlin"))->window().installEventFilter(&frames);
    double used = 0;
    for (auto _ : state) {
        const double before = cpuSeconds();
        engine.play(client, QStringLiteral("Merlin"), name);
        waitUntilResting(probe);
        used += cpuSeconds() - before;
    }
    state.counters["cpu_ms_per_animation"] = 1000.0 * used / double(state.iterations());
    state.counters["frames_per_animation"] = double(frames.paints) / double(state.iterations());
}
BENCHMARK(idleAnimation)->DenseRange(0, 2)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
