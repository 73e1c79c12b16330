// SPDX-License-Identifier: GPL-3.0-or-later
// What the command line asks of the program: to run, or to print its help or its version
// and end without opening a window.
#pragma once

#include <QString>
#include <QStringList>

namespace vellori {

class CommandLine {
public:
    enum class Request { Run, PrintHelp, PrintVersion, RefuseArgument };

    // The arguments after the program's name. Help and version win over anything else,
    // so that they answer before Qt looks for a display.
    static CommandLine parse(const QStringList& arguments);
    static CommandLine parse(int argc, char* argv[]);

    Request request() const { return request_; }
    // Help or version: answered without starting the program.
    bool asksForInformation() const;
    // What to print for a request other than Run, ending in a newline.
    QString answer(const QString& version) const;
    bool answersOnStandardError() const;
    int exitStatus() const;
    // Prints the answer where it belongs and returns the status to end with.
    int printAnswer(const QString& version) const;

private:
    Request request_ = Request::Run;
    QString refused_;
};

} // namespace vellori
