// SPDX-License-Identifier: GPL-3.0-or-later
// Memory while Merlin speaks a long text, as typed into the test window: synthesis keeps a
// bounded margin ahead of the voice, so memory stays flat however long the text, and comes
// back once the speech has ended. Runs the real engine, espeak-ng and the sound server.
// Prints the resident memory at idle, its highest point while speaking, and after.
// CHARACTERS (default 100000) sets the text's length, LISTEN_SECONDS (default 150) how long to
// listen before cutting it short (0: to its end), SPEED the voice speed in percent (160).
// Targets: under 50 MB above idle while speaking, within 5 MB of idle after.
// Run inside scripts/headless.sh, so there is a display and a sound server.
#include <cstdio>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "bench/ResidentMemory.h"
#include "character/engine/CharacterEngine.h"
#include "character/engine/CharacterLibrary.h"
#include "character/engine/Figure.h"
#include "character/engine/FigureWindow.h"
#include "tests/support/EngineProbe.h"

using namespace vellori;
using vellori::bench::residentMegabytes;

namespace {

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Ordinary sentences of varied words, as a user might paste them, to `length` characters.
QString longText(int length)
{
    const QStringList sentences{
        QStringLiteral("The wizard counted the stars above the old tower, one by one."),
        QStringLiteral("Seven ravens waited on the wall while the kettle began to sing."),
        QStringLiteral("Nobody remembered who had left the lantern burning in the library."),
        QStringLiteral("On Tuesday the river rose, and the miller moved his sacks upstairs."),
        QStringLiteral("A quiet morning is worth more than a loud afternoon, said the cook."),
    };
    QString text;
    for (int index = 0; text.size() < length; ++index)
        text += sentences[index % sentences.size()] + u' ';
    text.truncate(length);
    return text;
}

int envOr(const char* name, int fallback)
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariableIntValue(name) : fallback;
}

} // namespace

int main(int argc, char* argv[])
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int characters = envOr("CHARACTERS", 100000);
    const int seconds = envOr("LISTEN_SECONDS", 150);

    CharacterLibrary library;
    CharacterEngine engine(library);
    CharacterOptions options;
    options.voiceSpeed = envOr("SPEED", 160);
    engine.setOptions(options);
    const AgentClientId client = engine.openClient(QStringLiteral("Agnt_test"));
    engine.load(client, QStringLiteral("Merlin"), CharacterLibrary::locate(QStringLiteral("Merlin.acs")));
    engine.show(client, QStringLiteral("Merlin"), ShowArgument::Omitted);
    engine.speak(client, QStringLiteral("Merlin"), QStringLiteral("Ready."));
    runFor(6000);
    const double idle = residentMegabytes();

    bool ended = false;
    testing::EngineProbe probe(engine);
    probe.onRequestStarted([&](const QString&, const QString& request) {
        if (request == QStringLiteral("Speak Done."))
            ended = true;
    });
    const QString text = longText(characters);
    QElapsedTimer spoken;
    spoken.start();
    engine.speak(client, QStringLiteral("Merlin"), text);
    engine.speak(client, QStringLiteral("Merlin"), QStringLiteral("Done."));
    double highest = idle;
    while (!ended && (seconds == 0 || spoken.elapsed() < seconds * 1000)) {
        runFor(500);
        highest = std::max(highest, residentMegabytes());
    }
    const double speakingSeconds = spoken.elapsed() / 1000.0;
    // Cut short, as the user does with a click on him: the speech's memory must come back.
    if (!ended)
        emit probe.figure(QStringLiteral("Merlin"))->window().stopTalkingRequested();
    runFor(5000);
    const double after = residentMegabytes();
    std::printf("%d characters, %s after %.0f s: idle %.1f MB, highest while speaking %.1f MB (+%.1f), after %.1f MB (%+.1f)\n",
                characters, ended ? "spoken whole" : "cut short", speakingSeconds, idle, highest, highest - idle, after,
                after - idle);
    engine.closeClient(client);
    return 0;
}
