// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/CommandLine.h"

#include <cstdio>
#include <optional>
#include <QStringDecoder>

namespace vellori {

namespace {

// Turns the program's arguments into one request, then into the text, output stream and exit
// status that answer it. Both parse() forms end in parseScript(), which walks the arguments once
// and either fills a script request, returns through refused(), or leaves the default request to
// run. The answering methods only switch on the stored request, so they can be called in any
// order.
const QString helpText = QStringLiteral(
    "Usage: vellori [--help | --version]\n"
    "       vellori [--wait] --say TEXT... | --say - | --think TEXT... | --read-selection\n"
    "       vellori [--wait] --play ANIMATION\n"
    "       vellori --stop | --list-animations | --voice NAME | --list-voices\n"
    "\n"
    "Vellori is a talking desktop assistant: a clock, one alarm, one reminder and a media\n"
    "player, with Merlin the wizard who speaks them aloud.\n"
    "\n"
    "Options:\n"
    "  -h, --help          Print this help and exit.\n"
    "  -v, --version       Print the version and exit.\n"
    "\n"
    "Merlin for scripts (the running copy does it; one is started when none runs):\n"
    "  --say TEXT...       Merlin says the words, joined by blanks. With '-' he reads\n"
    "                      standard input. The text is plain, in UTF-8.\n"
    "  --think TEXT...     The words show in his balloon without the voice.\n"
    "  --play ANIMATION    He plays one of his animations.\n"
    "  --read-selection    He reads the selected text aloud, or the clipboard when\n"
    "                      nothing is selected.\n"
    "  --stop              Everything queued stops, as his menu's Stop Talking does.\n"
    "  --list-animations   Print the names that --play takes.\n"
    "  --voice NAME        Merlin speaks with that voice from his next sentence on, kept\n"
    "                      as his menu's choice is (flite:awb, espeak-ng:en-gb+m3...).\n"
    "  --list-voices       Print the voices that --voice takes.\n"
    "  --wait              End only once the request has ended. Comes before the text.\n"
    "\n"
    "Exit status: 0 when the request was taken (with --wait: when it finished), 1 when\n"
    "it was refused or failed, 2 when the command line is wrong.\n"
    "\n"
    "Qt's own options, such as -platform or -style, are accepted too.\n"
    "Vellori needs a graphical desktop; on a Wayland desktop it runs through XWayland.\n");

bool asksForHelp(const QString& argument)
{
    return argument == QLatin1String("-h") || argument == QLatin1String("--help");
}

bool asksForVersion(const QString& argument)
{
    return argument == QLatin1String("-v") || argument == QLatin1String("--version");
}

// Gives nothing for --wait, which only modifies a request; isScriptOption() adds it to the options
// recognised here.
std::optional<ScriptRequest::Action> scriptAction(const QString& argument)
{
    using Action = ScriptRequest::Action;
    if (argument == QLatin1String("--say"))
        return Action::Say;
    if (argument == QLatin1String("--think"))
        return Action::Think;
    if (argument == QLatin1String("--play"))
        return Action::Play;
    if (argument == QLatin1String("--stop"))
        return Action::Stop;
    if (argument == QLatin1String("--list-animations"))
        return Action::ListAnimations;
    if (argument == QLatin1String("--read-selection"))
        return Action::ReadSelection;
    if (argument == QLatin1String("--voice"))
        return Action::ChooseVoice;
    if (argument == QLatin1String("--list-voices"))
        return Action::ListVoices;
    return std::nullopt;
}

bool isScriptOption(const QString& argument)
{
    return scriptAction(argument) || argument == QLatin1String("--wait");
}

const QString tryHelp = QStringLiteral(" Try 'vellori --help'.");

} // namespace

// Also carries help and version, with an empty reason. It starts from a fresh object, so whatever
// script request was parsed so far is dropped.
CommandLine CommandLine::refused(Request request, const QString& reason)
{
    CommandLine commandLine;
    commandLine.request_ = request;
    commandLine.refused_ = reason;
    return commandLine;
}

// A QString is already decoded, so each argument counts as valid text and RefuseText cannot come
// from this form.
CommandLine CommandLine::parse(const QStringList& arguments)
{
    return parseScript(arguments, QList<bool>(arguments.size(), true));
}

CommandLine CommandLine::parse(int argc, char* argv[])
{
    QStringList arguments;
    QList<bool> validText;
    for (int index = 1; index < argc; ++index) {
        const QByteArray bytes(argv[index]);
        // Stateless makes a sequence cut off at the end of the argument an error instead of input
        // held back for a next call.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The decoder works only when its result is converted to a QString, so the type is spelled
        // out: hasError() below must be asked after that.
        const QString decoded = utf8(bytes);
        validText << !utf8.hasError();
        // An argument that is not UTF-8 still gets an entry, so both lists keep the same length
        // and messages have something to show.
        arguments << (utf8.hasError() ? QString::fromLocal8Bit(bytes) : decoded);
    }
    return parseScript(arguments, validText);
}

// validText must hold one flag per argument, at the same index. With "--wait --say good day",
// --wait sets the waits flag, --say takes both remaining words as "good day", and the result is
// AskRunningCopy.
CommandLine CommandLine::parseScript(const QStringList& arguments, const QList<bool>& validText)
{
    using Action = ScriptRequest::Action;
    CommandLine commandLine;
    std::optional<Action> action;
    bool script = false;
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        const QString& argument = arguments[index];
        // Help counts only once the loop reaches it: "--say hi --help" makes "hi --help" the text,
        // and an earlier refusal returns first.
        if (asksForHelp(argument))
            return refused(Request::PrintHelp, {});
        if (asksForVersion(argument))
            return refused(Request::PrintVersion, {});
        if (!isScriptOption(argument)) {
            // Position matters: "-style fusion --stop" passes, while "--stop -style fusion" is
            // refused at -style.
            if (script)
                return refused(Request::RefuseUsage, QStringLiteral("vellori: unexpected '%1'.").arg(argument) + tryHelp);
            continue;  // Qt's own options are taken out later; anything else is refused then
        }
        script = true;
        if (argument == QLatin1String("--wait")) {
            commandLine.script_.waits = true;
            continue;
        }
        // "--stop --say hi" is refused at --say. A repeated --wait is no second request and
        // passes.
        if (action)
            return refused(Request::RefuseUsage, QStringLiteral("vellori: one request at a time: '%1' comes after another.").arg(argument) + tryHelp);
        action = scriptAction(argument);
        commandLine.script_.action = *action;
        switch (*action) {
        case Action::Say:
        case Action::Think: {
            // The text is the whole rest of the line, options included, so "--say --stop" speaks
            // "--stop". That is why --wait must come before it.
            const QStringList words = arguments.mid(index + 1);
            if (words.isEmpty())
                return refused(Request::RefuseUsage, QStringLiteral("vellori: %1 needs a text.").arg(argument) + tryHelp);
            if (validText.mid(index + 1).contains(false))
                return refused(Request::RefuseText, QStringLiteral("vellori: the text is not valid UTF-8."));
            // Only a lone dash means standard input; "--say - now" has the text "- now". The same
            // holds for --think.
            commandLine.script_.readsStandardInput = words == QStringList{QStringLiteral("-")};
            commandLine.script_.text = commandLine.script_.readsStandardInput ? QString() : words.join(u' ');
            // Everything is consumed, so the loop ends here.
            index = arguments.size();
            break;
        }
        case Action::Play:
            // A following word that begins with two dashes is taken for a forgotten name, not a
            // name. Otherwise the index moves past the name, so the loop does not refuse it as
            // unexpected, and a later --wait is still accepted.
            if (index + 1 >= arguments.size() || arguments[index + 1].startsWith(QLatin1String("--")))
                return refused(Request::RefuseUsage, QStringLiteral("vellori: --play needs the name of an animation.") + tryHelp);
            commandLine.script_.text = arguments[++index];
            break;
        case Action::ChooseVoice:
            if (index + 1 >= arguments.size() || arguments[index + 1].startsWith(QLatin1String("--")))
                return refused(Request::RefuseUsage, QStringLiteral("vellori: --voice needs the name of a voice (vellori --list-voices names them).") + tryHelp);
            commandLine.script_.text = arguments[++index];
            break;
        case Action::Stop:
        case Action::ListAnimations:
        case Action::ReadSelection:
        case Action::ListVoices:
            break;
        }
    }
    // Script options were seen but no action, which leaves only --wait.
    if (script && !action)
        return refused(Request::RefuseUsage, QStringLiteral("vellori: --wait needs a request to wait for.") + tryHelp);
    if (script) {
        commandLine.request_ = Request::AskRunningCopy;
        return commandLine;
    }
    // Any argument left at this point is refused, and the first one is named. Qt's own options
    // count too: "-style fusion" gives RefuseArgument naming -style, so they must be taken out
    // before this result is meaningful.
    if (!arguments.isEmpty())
        return refused(Request::RefuseArgument,
                       QStringLiteral("vellori: unknown argument '%1'.").arg(arguments.first()) + tryHelp);
    return commandLine;
}

bool CommandLine::asksForInformation() const
{
    return request_ == Request::PrintHelp || request_ == Request::PrintVersion;
}

// Empty for the two requests that print nothing here. The help text already ends in a newline,
// while a refusal gets its newline added.
QString CommandLine::answer(const QString& version) const
{
    switch (request_) {
    case Request::Run:
    case Request::AskRunningCopy:
        return {};
    case Request::PrintHelp:
        return helpText;
    case Request::PrintVersion:
        return QStringLiteral("vellori %1\n").arg(version);
    case Request::RefuseArgument:
    case Request::RefuseUsage:
    case Request::RefuseText:
        return refused_ + u'\n';
    }
    return {};
}

bool CommandLine::answersOnStandardError() const
{
    switch (request_) {
    case Request::Run:
    case Request::PrintHelp:
    case Request::PrintVersion:
    case Request::AskRunningCopy:
        return false;
    case Request::RefuseArgument:
    case Request::RefuseUsage:
    case Request::RefuseText:
        return true;
    }
    return true;
}

// Must agree with the exit statuses promised in the help text: text that is not UTF-8 is a refused
// request, 1, while a wrong command line is 2.
int CommandLine::exitStatus() const
{
    switch (request_) {
    case Request::Run:
    case Request::PrintHelp:
    case Request::PrintVersion:
    case Request::AskRunningCopy:
        return 0;
    case Request::RefuseText:
        return 1;
    case Request::RefuseArgument:
    case Request::RefuseUsage:
        return 2;
    }
    return 2;
}

int CommandLine::printAnswer(const QString& version) const
{
    // The converted bytes live until the end of this statement, long enough for fputs. For Run and
    // AskRunningCopy this writes an empty string.
    std::fputs(answer(version).toLocal8Bit().constData(), answersOnStandardError() ? stderr : stdout);
    return exitStatus();
}

} // namespace vellori
