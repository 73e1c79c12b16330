// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/CommandLine.h"

#include <cstdio>

namespace vellori {

namespace {

const QString helpText = QStringLiteral(
    "Usage: vellori [--help | --version]\n"
    "\n"
    "Vellori is a talking desktop assistant: a clock, one alarm, one reminder and a media\n"
    "player, with Merlin the wizard who speaks them aloud.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Print this help and exit.\n"
    "  -v, --version  Print the version and exit.\n"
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

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments)
{
    CommandLine commandLine;
    for (const QString& argument : arguments) {
        if (asksForHelp(argument)) {
            commandLine.request_ = Request::PrintHelp;
            return commandLine;
        }
        if (asksForVersion(argument)) {
            commandLine.request_ = Request::PrintVersion;
            return commandLine;
        }
    }
    if (!arguments.isEmpty()) {
        commandLine.request_ = Request::RefuseArgument;
        commandLine.refused_ = arguments.first();
    }
    return commandLine;
}

CommandLine CommandLine::parse(int argc, char* argv[])
{
    QStringList arguments;
    for (int index = 1; index < argc; ++index)
        arguments << QString::fromLocal8Bit(argv[index]);
    return parse(arguments);
}

bool CommandLine::asksForInformation() const
{
    return request_ == Request::PrintHelp || request_ == Request::PrintVersion;
}

QString CommandLine::answer(const QString& version) const
{
    switch (request_) {
    case Request::Run:
        return {};
    case Request::PrintHelp:
        return helpText;
    case Request::PrintVersion:
        return QStringLiteral("vellori %1\n").arg(version);
    case Request::RefuseArgument:
        return QStringLiteral("vellori: unknown argument '%1'. Try 'vellori --help'.\n").arg(refused_);
    }
    return {};
}

bool CommandLine::answersOnStandardError() const
{
    return request_ == Request::RefuseArgument;
}

int CommandLine::exitStatus() const
{
    switch (request_) {
    case Request::Run:
    case Request::PrintHelp:
    case Request::PrintVersion:
        return 0;
    case Request::RefuseArgument:
        return 2;
    }
    return 2;
}

int CommandLine::printAnswer(const QString& version) const
{
    std::fputs(answer(version).toLocal8Bit().constData(), answersOnStandardError() ? stderr : stdout);
    return exitStatus();
}

} // namespace vellori
