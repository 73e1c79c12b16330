// Start-up: the application owns the services and the windows; the runtime loads and
// shows the splash, and the program runs until no window is left.

#include <cstdio>
#include <QApplication>
#include <QStyleFactory>

#include "app/Clock.h"
#include "app/Design.h"
#include "app/FileDialog.h"
#include "app/MessageBoxes.h"
#include "app/ProgramExit.h"
#include "app/ProgramLauncher.h"
#include "app/QtMediaPlayer.h"
#include "app/Runtime.h"
#include "app/SystemInformationRegistry.h"
#include "character/engine/CharacterEngine.h"
#include "windows/CharacterPicture.h"
#include "windows/Forms.h"
#include "windows/Intro.h"

namespace {

// Without a display Qt would abort with a stack trace; say plainly what is missing instead.
bool displayAvailable()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char* argv[])
{
    using namespace vellori;
    if (!displayAvailable()) {
        std::fprintf(stderr, "Vellori needs a graphical desktop: no DISPLAY or WAYLAND_DISPLAY is set.\n");
        return 1;
    }
    // Media plays through GStreamer unless the user chose another backend.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");

    QApplication application(argc, argv);
    QApplication::setApplicationName(applicationTitle);
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3").arg(versionMajor).arg(versionMinor).arg(versionRevision));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The windows come and go; the runtime decides when the program ends.
    QApplication::setQuitOnLastWindowClosed(false);
    installFontSubstitutes();
    applyDefaultFont();

    SystemClock clock;
    QtMessageBoxes messageBoxes;
    CharacterEngine characters;
    QtMediaPlayerFactory mediaPlayers;
    QtProgramExit programExit;
    SystemInformationRegistry registry;
    QtProgramLauncher programs;
    QtFileDialog fileDialog;
    Runtime runtime(Services{clock, messageBoxes, characters, mediaPlayers, programExit, registry, programs, fileDialog});
    Forms forms(runtime);

    runtime.guard([&] {
        QApplication::setWindowIcon(QIcon(characterPicture(QSize(64, 64), 2.0)));
        forms.intro().show();
    });
    if (programExit.requestedStatus())
        return *programExit.requestedStatus();
    return QApplication::exec();
}
