// SPDX-License-Identifier: GPL-3.0-or-later
// What one animation frame of Merlin costs at 2x: posing, compositing the cached parts,
// and deriving the window shape. Target: at most 4 ms a frame.
#include <benchmark/benchmark.h>
#include <QApplication>

#include "character/engine/CharacterLibrary.h"
#include "character/engine/FigureFrames.h"
#include "character/engine/FigureRenderer.h"
#include "character/engine/PoseTimeline.h"

using namespace vellori;

namespace {

std::shared_ptr<const CharacterData> merlin()
{
    static CharacterLibrary library;
    return library.load(QStringLiteral("Merlin.acs"));
}

// Frames across a whole gesture, so rotated parts and props are all in the mix.
void renderGreetFrame(benchmark::State& state)
{
    const auto character = merlin();
    FigureRenderer renderer(character);
    const PoseTimeline timeline(*character, *character->animation("Greet"), FigurePose::rest(*character));
    const qreal ratio = qreal(state.range(0));
    int elapsed = 0;
    for (auto _ : state) {
        const QImage frame = renderer.render(timeline.poseAt(elapsed), ratio);
        benchmark::DoNotOptimize(opaqueRegion(frame));
        elapsed = (elapsed + 33) % timeline.duration();
    }
}
BENCHMARK(renderGreetFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The window shape of one frame alone, at 1x, 1.25x, 1.5x and 2x (the argument in percent).
void shapeOfFrame(benchmark::State& state)
{
    const auto character = merlin();
    FigureRenderer renderer(character);
    const QImage frame = renderer.render(FigurePose::rest(*character), qreal(state.range(0)) / 100);
    for (auto _ : state)
        benchmark::DoNotOptimize(opaqueRegion(frame));
}
BENCHMARK(shapeOfFrame)->Arg(100)->Arg(125)->Arg(150)->Arg(200)->Unit(benchmark::kMicrosecond);

// The first frame also renders every part once into the cache.
void renderFirstFrame(benchmark::State& state)
{
    const auto character = merlin();
    for (auto _ : state) {
        FigureRenderer renderer(character);
        benchmark::DoNotOptimize(renderer.render(FigurePose::rest(*character), 2.0));
    }
}
BENCHMARK(renderFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
