// SPDX-License-Identifier: GPL-3.0-or-later
// What the command line asks of the program: to run, to print its help or its version and
// end without opening a window, or to pass a script's request to the running copy.
#pragma once

#include <QString>
#include <QStringList>

namespace vellori {

// A script's request for Merlin, carried to the running copy over the session bus.
struct ScriptRequest {
    enum class Action { Say, Think, Play, Stop, ListAnimations, ReadSelection, ChooseVoice, ListVoices };

    Action action = Action::Say;
    QString text;                    // what to say or think, the animation to play, the voice
    bool readsStandardInput = false; // `--say -`: the text comes from standard input
    bool waits = false;              // `--wait`: end once the request has ended
};

class CommandLine {
public:
    enum class Request { Run, PrintHelp, PrintVersion, AskRunningCopy, RefuseArgument, RefuseUsage, RefuseText };

    // The arguments after the program's name. Help and version win over anything else,
    // so that they answer before Qt looks for a display; a text to say is taken as it is.
    static CommandLine parse(const QStringList& arguments);
    // As above; an argument that is not valid UTF-8 is refused when it is a text to say.
    static CommandLine parse(int argc, char* argv[]);

    Request request() const { return request_; }
    // Help or version: answered without starting the program.
    bool asksForInformation() const;
    // For AskRunningCopy.
    const ScriptRequest& scriptRequest() const { return script_; }
    // What to print for a request other than Run and AskRunningCopy, ending in a newline.
    QString answer(const QString& version) const;
    bool answersOnStandardError() const;
    int exitStatus() const;
    // Prints the answer where it belongs and returns the status to end with.
    int printAnswer(const QString& version) const;

private:
    static CommandLine refused(Request request, const QString& reason);
    static CommandLine parseScript(const QStringList& arguments, const QList<bool>& validText);

    Request request_ = Request::Run;
    QString refused_;
    ScriptRequest script_;
};

} // namespace vellori
