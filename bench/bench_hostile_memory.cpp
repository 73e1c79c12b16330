// SPDX-License-Identifier: GPL-3.0-or-later
// Peak memory while a hostile character file is on screen at 2x: a few kilobytes of file
// whose every part covers all the figure could reach. The cache of rendered parts keeps to
// its budget whatever the file says. Target: peak resident memory under 100 MB.
// VELLORI_SLAB_SIDE and VELLORI_SLAB_PARTS change the file (defaults: 512 pixels, 120 parts).
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include "character/engine/CharacterEngine.h"
#include "character/engine/FigureWindow.h"
#include "tests/character/engine/EngineTestSupport.h"
#include "tests/support/EngineProbe.h"

using namespace vellori;

namespace {

// A field of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double statusMegabytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field)) + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void hostileFileOnScreen(benchmark::State& state)
{
    const int side = qEnvironmentVariableIsSet("VELLORI_SLAB_SIDE") ? qEnvironmentVariableIntValue("VELLORI_SLAB_SIDE") : 512;
    const int parts = qEnvironmentVariableIsSet("VELLORI_SLAB_PARTS") ? qEnvironmentVariableIntValue("VELLORI_SLAB_PARTS") : 120;
    testing::CharacterFolder folder;
    const QByteArray bytes = QJsonDocument(testing::slabCharacter(side, parts)).toJson(QJsonDocument::Compact);
    const QString file = folder.write(QStringLiteral("Slabs.acs"), bytes);
    const double before = statusMegabytes("VmRSS");
    for (auto _ : state) {
        QStringList spoken;
        CharacterLibrary library;
        CharacterEngine engine(library, nullptr, testing::fakeSpeech(&spoken));
        const AgentClientId client = engine.openClient(QStringLiteral("Bench"));
        engine.load(client, QStringLiteral("Slabs"), file);
        engine.show(client, QStringLiteral("Slabs"), ShowArgument::Omitted);
        engine.play(client, QStringLiteral("Slabs"), QStringLiteral("Wave"));
        engine.speak(client, QStringLiteral("Slabs"), QStringLiteral("Still here"));
        runFor(8000);
        state.counters["file_kb"] = double(bytes.size()) / 1024.0;
        state.counters["scale"] = testing::EngineProbe(engine).figure(QStringLiteral("Slabs"))->window().devicePixelRatioF();
        state.counters["spoken"] = double(spoken.size());
    }
    state.counters["rss_before_mb"] = before;
    state.counters["rss_after_mb"] = statusMegabytes("VmRSS");
    state.counters["peak_rss_mb"] = statusMegabytes("VmHWM");
}
BENCHMARK(hostileFileOnScreen)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
