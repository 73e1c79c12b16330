// SPDX-License-Identifier: GPL-3.0-or-later
// Memory kept by each open, play and close of the media centre, with the program's real
// services (Qt Multimedia, the character engine, espeak-ng speech) and only the file
// dialog answering by itself. Opens it from the main window's menu, picks and plays the
// alarm sound, closes it, CYCLES times (default 200) after a warm-up, and prints the heap
// in use and the resident memory per cycle. Target: under 0.01 MB a cycle.
// Run inside scripts/headless.sh, so there is a display and a sound server.
#include <malloc.h>
#include <cstdio>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include "app/Clock.h"
#include "app/Design.h"
#include "app/DesktopNotifications.h"
#include "app/FileDialog.h"
#include "app/MessageBoxes.h"
#include "app/ProgramExit.h"
#include "app/ProgramLauncher.h"
#include "media/QtMediaPlayer.h"
#include "app/Runtime.h"
#include "app/SystemInformationRegistry.h"
#include "bench/ResidentMemory.h"
#include "character/engine/CharacterEngine.h"
#include "character/engine/CharacterLibrary.h"
#include "windows/Forms.h"
#include "windows/Main_alrm.h"
#include "windows/Media.h"
#include "windows/Watch.h"

using namespace vellori;
using vellori::bench::residentMegabytes;

namespace {

// A ring never comes during the bench.
class NoNotifications final : public DesktopNotifications {
public:
    void notify(const QString&, const QString&) override {}
};

// The user picks the same file every time.
class ChosenFile final : public FileDialog {
public:
    explicit ChosenFile(QString path) : path_(std::move(path)) {}
    std::optional<QString> showOpen(const QString&, int, QWidget*) override { return path_; }

private:
    QString path_;
};

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Bytes the allocator has handed out and not had back: unlike the resident size, it does
// not hide growth in pages that were already touched.
double heapMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

void openPlayClose(Forms& forms)
{
    forms.mainAlrm().menuItem(QStringLiteral("mnuMedia")).trigger();
    runFor(100);
    Media& media = forms.media();
    media.Command1_Click();
    media.Command2_Click();
    runFor(400);  // playing
    media.Command3_Click();
    runFor(150);  // the window and its player are destroyed later, in the event loop
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    installFontSubstitutes();
    const int cycles = qEnvironmentVariableIsSet("CYCLES") ? qEnvironmentVariableIntValue("CYCLES") : 200;
    const int warmUp = 20;

    SystemClock clock;
    QtMessageBoxes messageBoxes;
    CharacterLibrary characterFiles;
    CharacterEngine characters(characterFiles);
    QtMediaPlayerFactory mediaPlayers;
    QtProgramExit programExit;
    SystemInformationRegistry registry;
    QtProgramLauncher programs;
    const QString file = alarmSoundPath();
    if (!QFile::exists(file)) {
        std::fprintf(stderr, "alarm.wav not found\n");
        return 1;
    }
    ChosenFile fileDialog(file);
    NoNotifications notifications;
    Runtime runtime(Services{clock, messageBoxes, characters, mediaPlayers, programExit, registry, programs, fileDialog,
                             notifications});
    Forms forms(runtime, characterFiles);

    runtime.guard([&] {
        forms.mainAlrm().show();
        runFor(1000);
        for (int cycle = 0; cycle < warmUp; ++cycle)
            openPlayClose(forms);
        malloc_trim(0);
        const double heapBefore = heapMegabytes();
        const double residentBefore = residentMegabytes();
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            openPlayClose(forms);
            if (cycle % 50 == 0)
                std::printf("after %d cycles: heap %.2f MB, resident %.2f MB\n", cycle, heapMegabytes(), residentMegabytes());
        }
        malloc_trim(0);
        const double heapGrowth = heapMegabytes() - heapBefore;
        const double residentGrowth = residentMegabytes() - residentBefore;
        std::printf("%d cycles after %d to warm up: heap +%.3f MB (%.4f MB a cycle), resident +%.2f MB (%.4f MB a cycle)\n",
                    cycles, warmUp, heapGrowth, heapGrowth / cycles, residentGrowth, residentGrowth / cycles);
    });
    return 0;
}
