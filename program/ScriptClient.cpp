// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/ScriptClient.h"

#include <signal.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <set>
#include <QClipboard>
#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QStringDecoder>
#include <QTimer>

#include "MerlinProxy.h"
#include "program/DisplaySession.h"

namespace vellori {

namespace {

// Carries one command-line request to the copy of the program that owns the bus name, and turns
// the outcome into an exit status. askRunningCopy settles the text first, from the request,
// standard input or the selection, and creates the Qt application object that the bus traffic and
// event loops need. ask then makes sure a copy owns the name, sends one call and, for a waiting
// request, stays until that request ends. Failures return status 1.
const QString busName = QStringLiteral("org.vellori.Vellori");
const QString objectPath = QStringLiteral("/org/vellori/Vellori/Merlin");
// Characters the bus takes at most, at four bytes each: more is refused unread.
constexpr qint64 maximumTextBytes = 4 * 100000;
constexpr int startWaitMs = 60000;

using Merlin = OrgVelloriVelloriMerlin1Interface;

int failWith(const QString& reason)
{
    std::fprintf(stderr, "vellori: %s\n", qPrintable(reason));
    return 1;
}

// Standard input as UTF-8 text, or why not.
std::optional<QString> readStandardInput(QString& problem)
{
    std::string bytes;
    char chunk[65536];
    // The last read usually fills only part of the chunk and fails, so gcount() decides whether
    // bytes are left to keep. An input of 70000 bytes comes as 65536 and then 4464.
    while (std::cin.read(chunk, sizeof chunk) || std::cin.gcount() > 0) {
        bytes.append(chunk, size_t(std::cin.gcount()));
        // Checked per chunk, so an endless input stops soon after 400000 bytes. This bound only
        // catches what is surely too long: 150000 ASCII characters are 150000 bytes and pass here,
        // and the service's own count refuses them.
        if (qint64(bytes.size()) > maximumTextBytes) {
            problem = QStringLiteral("the text is longer than the 100000 characters Merlin takes.");
            return std::nullopt;
        }
    }
    // Stateless makes a sequence cut off at the end of the input an error instead of a state kept
    // for more bytes. Storing the result as a QString runs the decoding, so hasError() must be
    // asked after it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (utf8.hasError()) {
        problem = QStringLiteral("the text is not valid UTF-8.");
        return std::nullopt;
    }
    return text;
}

bool nameIsOwned(const QDBusConnection& bus)
{
    // A failed query counts as not owned. The interface pointer needs a connected bus, which ask
    // checks first.
    const QDBusReply<bool> owned = bus.interface()->isServiceRegistered(busName);
    return owned.isValid() && owned.value();
}

// Without a running copy the bus starts one from its service file; without the file (a
// build run from its folder) this program starts one itself and waits for its name.
QString startRunningCopy(const QDBusConnection& bus)
{
    if (nameIsOwned(bus) || bus.interface()->startService(busName).isValid())
        return {};
    QProcess program;
    program.setProgram(QCoreApplication::applicationFilePath());
    // The started copy outlives this process. With inherited streams it would hold a script's pipe
    // open, and a shell reading this command's output would keep waiting.
    program.setStandardInputFile(QProcess::nullDevice());
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!program.startDetached(&pid))
        return QStringLiteral("Vellori is not running and cannot be started.");
    const QDeadlineTimer deadline(startWaitMs);
    while (!nameIsOwned(bus)) {
        // Signal 0 delivers nothing and only tests whether the process exists, so a copy that
        // exits early ends the wait before the full minute is over.
        if (deadline.hasExpired() || ::kill(pid_t(pid), 0) != 0)
            return QStringLiteral("Vellori was started but Merlin did not come on the session bus.");
        QEventLoop wait;
        QTimer::singleShot(100, &wait, &QEventLoop::quit);
        wait.exec();
    }
    return {};
}

// Ends with the request: RequestComplete for `id`, or the running copy leaving the bus.
int waitForEnd(Merlin& merlin, const QDBusConnection& bus, uint id, const std::set<uint>& finished,
               const std::set<uint>& stopped)
{
    // The end may already have been heard while the call was being answered; a loop started now
    // would wait for a signal that does not come again.
    if (finished.contains(id))
        return 0;
    if (stopped.contains(id))
        return failWith(QStringLiteral("the request was stopped before it finished."));
    QEventLoop loop;
    // Ends of other requests are ignored by id. The loop's exit codes are 0 for finished, 1 for
    // stopped and 2 for a copy that left the bus; as the loop is the context object, the
    // connection goes with it.
    QObject::connect(&merlin, &Merlin::RequestComplete, &loop, [&](uint ended, bool done) {
        if (ended == id)
            loop.exit(done ? 0 : 1);
    });
    QDBusServiceWatcher watcher(busName, bus, QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &loop, [&] { loop.exit(2); });
    switch (loop.exec()) {
    case 0:
        return 0;
    case 1:
        return failWith(QStringLiteral("the request was stopped before it finished."));
    default:
        return failWith(QStringLiteral("Vellori ended before the request finished."));
    }
}

// Blocks until the call is answered and gives nothing when it was accepted. Errors under the
// program's own prefix already carry a sentence for the user and pass unchanged; others, such as a
// timeout, get an introduction.
template <typename Reply>
std::optional<QString> refusal(Reply& reply)
{
    reply.waitForFinished();
    if (!reply.isError())
        return std::nullopt;
    const QDBusError error = reply.error();
    if (error.name().startsWith(QLatin1String("org.vellori.Vellori.Error.")))
        return error.message();
    return QStringLiteral("Merlin did not answer: %1").arg(error.message());
}

int ask(const ScriptRequest& request, const QString& text)
{
    using Action = ScriptRequest::Action;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return failWith(QStringLiteral("no session bus is available, so Merlin cannot be reached."));
    if (const QString problem = startRunningCopy(bus); !problem.isEmpty())
        return failWith(problem);
    Merlin merlin(busName, objectPath, bus);
    // Heard from before the call on: the end of a short request may come before its id.
    std::set<uint> finished, stopped;
    if (request.waits)
        QObject::connect(&merlin, &Merlin::RequestComplete, &merlin,
                         [&](uint id, bool done) { (done ? finished : stopped).insert(id); });
    QDBusPendingReply<uint> queued;
    switch (request.action) {
    case Action::Say:
    case Action::ReadSelection:
        queued = merlin.Speak(text);
        break;
    case Action::Think:
        queued = merlin.Think(text);
        break;
    case Action::Play:
        queued = merlin.Play(text);
        break;
    case Action::Stop: {
        // Stopping, choosing a voice and listing return from inside the switch: they yield no
        // request id, so there is no end to wait for.
        QDBusPendingReply<> stop = merlin.StopAll();
        if (const std::optional<QString> refused = refusal(stop))
            return failWith(*refused);
        return 0;
    }
    case Action::ChooseVoice: {
        QDBusPendingReply<> chosen = merlin.SetVoice(text);
        if (const std::optional<QString> refused = refusal(chosen))
            return failWith(*refused);
        return 0;
    }
    case Action::ListVoices:
    case Action::ListAnimations: {
        QDBusPendingReply<QStringList> names
            = request.action == Action::ListVoices ? merlin.Voices() : merlin.Animations();
        if (const std::optional<QString> refused = refusal(names))
            return failWith(*refused);
        for (const QString& name : names.value())
            std::printf("%s\n", qPrintable(name));
        return 0;
    }
    }
    if (const std::optional<QString> refused = refusal(queued))
        return failWith(*refused);
    // Delivers signals that have already arrived, so that the two sets are filled before
    // waitForEnd looks into them.
    QCoreApplication::processEvents();
    // Without waiting, status 0 means that the request was queued, not that it was performed.
    return request.waits ? waitForEnd(merlin, bus, queued.value(), finished, stopped) : 0;
}

} // namespace

QString textToRead(const QString& selection, const QString& clipboard)
{
    // A selection of blanks alone counts as none, but the chosen text keeps its own blanks: " a "
    // is returned as " a ".
    return selection.trimmed().isEmpty() ? clipboard : selection;
}

int askRunningCopy(const ScriptRequest& request, int& argc, char** argv)
{
    QString text = request.text;
    if (request.readsStandardInput) {
        QString problem;
        const std::optional<QString> input = readStandardInput(problem);
        if (!input)
            return failWith(problem);
        text = *input;
    }
    if (request.action != ScriptRequest::Action::ReadSelection) {
        // Needs no display, and must live until ask returns because the event loops there depend
        // on it.
        QCoreApplication application(argc, argv);
        return ask(request, text);
    }
    // The selection lives on the display: without one there is nothing to read.
    if (!enterDisplay(chooseDisplay(DisplayEnvironment::current())))
        return 1;
    if (const QString problem = unreachableDisplay(); !problem.isEmpty())
        return failWith(problem);
    // Created only after the environment is set and the display has answered, since Qt reads its
    // platform choice here.
    QGuiApplication application(argc, argv);
    const QClipboard* clipboard = QGuiApplication::clipboard();
    text = textToRead(clipboard->text(QClipboard::Selection), clipboard->text(QClipboard::Clipboard));
    if (text.trimmed().isEmpty())
        return failWith(QStringLiteral("nothing is selected and the clipboard holds no text."));
    return ask(request, text);
}

} // namespace vellori
