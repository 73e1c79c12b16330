// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the application owns the services and the windows; the runtime loads and
// shows the splash, and the program runs until no window is left.

#include <chrono>
#include <cstdio>
#include <optional>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QStyleFactory>

#include "app/Clock.h"
#include "app/Design.h"
#include "app/FileDialog.h"
#include "app/FreedesktopNotifications.h"
#include "app/MediaModule.h"
#include "app/MessageBoxes.h"
#include "app/ProgramExit.h"
#include "app/ProgramLauncher.h"
#include "app/RunningCopy.h"
#include "app/Runtime.h"
#include "app/SystemInformationRegistry.h"
#include "base/AccessibleInterfaces.h"
#include "base/FreedMemoryReturn.h"
#include "character/engine/CharacterEngine.h"
#include "character/engine/CharacterLibrary.h"
#include "program/CommandLine.h"
#include "program/DisplaySession.h"
#include "program/ScriptClient.h"
#include "service/MerlinService.h"
#include "state/StateStore.h"
#include "windows/CharacterPicture.h"
#include "windows/Forms.h"
#include "windows/Main.h"
#include "windows/Intro.h"
#include "windows/Merlin.h"
#include "windows/StateKeeper.h"

namespace {

// A later start in the same session leaves the work to the copy that runs.
std::optional<int> endAsLaterStart(vellori::RunningCopy::Role role)
{
    switch (role) {
    case vellori::RunningCopy::Role::First:
        return std::nullopt;
    case vellori::RunningCopy::Role::Second:
        std::printf("Vellori is already running: its window comes to the front.\n");
        return 0;
    case vellori::RunningCopy::Role::Unanswered:
        std::fprintf(stderr, "Vellori is already running but does not answer.\n");
        return 1;
    }
    return 1;
}

// The copy that holds the lock is the session's one copy for the bus too. A name that
// another process owns means that process is the session's running copy (another display
// on the same session bus): it is asked to show Merlin and this start ends, as a later
// start does.
std::optional<int> endIfSessionHasCopy(const QDBusConnection& bus)
{
    if (!bus.isConnected())
        return std::nullopt;
    const QDBusReply<QString> owner = bus.interface()->serviceOwner(vellori::MerlinService::busName);
    if (!owner.isValid() || owner.value().isEmpty())
        return std::nullopt;
    QDBusMessage show = QDBusMessage::createMethodCall(vellori::MerlinService::busName, vellori::MerlinService::objectPath,
                                                       vellori::MerlinService::interfaceName, QStringLiteral("Show"));
    bus.call(show, QDBus::Block, 5000);
    std::printf("Vellori is already running in this session: Merlin comes forward.\n");
    return 0;
}

// Other programs reach Merlin by name once the main window has queued its greeting: a
// call that started this copy waits until then, and is performed after the greeting.
void publishAfterGreeting(vellori::MerlinService& service, vellori::Form& greeter)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;  // without a bus the windows work as they do alone
    if (!service.exportOn(bus)) {
        qWarning("Vellori: other programs cannot reach Merlin: %s", qPrintable(bus.lastError().message()));
        return;
    }
    QObject::connect(&greeter, &vellori::Form::loaded, &service, [bus]() mutable {
        if (!bus.registerService(vellori::MerlinService::busName))
            qWarning("Vellori: other programs cannot reach Merlin: %s", qPrintable(bus.lastError().message()));
    }, static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

} // namespace

int main(int argc, char* argv[])
{
    using namespace vellori;
    const QString version = QStringLiteral("%1.%2.%3").arg(versionMajor).arg(versionMinor).arg(versionRevision);
    // Help and version answer before Qt looks for a display.
    const CommandLine commandLine = CommandLine::parse(argc, argv);
    switch (commandLine.request()) {
    case CommandLine::Request::PrintHelp:
    case CommandLine::Request::PrintVersion:
    case CommandLine::Request::RefuseUsage:
    case CommandLine::Request::RefuseText:
        return commandLine.printAnswer(version);
    case CommandLine::Request::AskRunningCopy:
        // A script's request needs no display of its own: the running copy has one.
        return askRunningCopy(commandLine.scriptRequest(), argc, argv);
    case CommandLine::Request::RefuseArgument:
        // Qt's own options take one dash: an unknown one with two is refused now, with the
        // status it has on a display too.
        if (argc > 1 && QByteArrayView(argv[1]).startsWith("--"))
            return commandLine.printAnswer(version);
        break;  // perhaps Qt's own: told once Qt has taken its options
    case CommandLine::Request::Run:
        break;
    }
    if (!enterDisplay(chooseDisplay(DisplayEnvironment::current())))
        return 1;
    if (const QString problem = unreachableDisplay(); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    // Media plays through GStreamer unless the user chose another backend.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");

    QApplication application(argc, argv);
    // Whatever Qt did not take as its own option is not ours either.
    const CommandLine leftOver = CommandLine::parse(QApplication::arguments().mid(1));
    if (leftOver.request() != CommandLine::Request::Run)
        return leftOver.printAnswer(version);
    QApplication::setApplicationName(applicationTitle);
    QApplication::setApplicationVersion(version);
    QApplication::setDesktopFileName(QStringLiteral("org.vellori.Vellori"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The windows come and go; the runtime decides when the program ends.
    QApplication::setQuitOnLastWindowClosed(false);
    RunningCopy runningCopy(runningCopySocketPath());
    if (const std::optional<int> status = endAsLaterStart(runningCopy.claim()))
        return *status;
    installFontSubstitutes();
    applyDefaultFont();
    installAccessibleInterfaces();

    SystemClock clock;
    QtMessageBoxes messageBoxes;
    // Merlin's file is parsed once: the icon, the splash picture and his figure share it.
    CharacterLibrary characterFiles;
    CharacterEngine characters(characterFiles);
    // Where the windows' points for Merlin put him beside them at scale 1.
    characters.setLayoutScreen(QSize(1280, 1024));
    CharacterOptionsStore characterOptions(merlin.id);
    characters.setOptions(characterOptions.load());
    QObject::connect(&characters, &CharacterEngine::optionsChosen, &application,
                     [&](const CharacterOptions& options) { characterOptions.save(options); });
    if (const std::optional<int> status = endIfSessionHasCopy(QDBusConnection::sessionBus()))
        return *status;
    // Qt Multimedia and GStreamer load with the first player: when the media centre opens.
    MediaModule mediaPlayers(MediaModule::defaultPath());
    QtProgramExit programExit;
    SystemInformationRegistry registry;
    QtProgramLauncher programs;
    QtFileDialog fileDialog;
    FreedesktopNotifications notifications(QDBusConnection::sessionBus());
    Runtime runtime(Services{clock, messageBoxes, characters, mediaPlayers, programExit, registry, programs, fileDialog,
                             notifications});
    Forms forms(runtime, characterFiles);
    MerlinService merlinService(characters, merlin.id, merlin.file);
    publishAfterGreeting(merlinService, forms.main());
    StateStore stateStore(StateStore::defaultFolder());
    StateKeeper stateKeeper(forms, stateStore);
    // The end of the session is no choice of the user's: what is armed stays for the next start.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &stateKeeper,
                     [&stateKeeper] { stateKeeper.holdForSessionEnd(); });
    QObject::connect(&runningCopy, &RunningCopy::laterStartSeen, &application,
                     [&] { runtime.guard([&] { forms.comeForward(); }); });
    // What starting, speaking and moving freed goes back once Merlin has been still a while.
    FreedMemoryReturn freedMemory(std::chrono::seconds(5));
    QObject::connect(&characters, &CharacterEngine::requestEnded, &freedMemory, &FreedMemoryReturn::workDone);
    freedMemory.workDone();

    runtime.guard([&] {
        QApplication::setWindowIcon(QIcon(characterPicture(characterFiles, QSize(64, 64), 2.0)));
        forms.intro().show();
    });
    if (programExit.requestedStatus())
        return *programExit.requestedStatus();
    return QApplication::exec();
}
