// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "program/CommandLine.h"
#include "program/ScriptClient.h"
#include "QtPrinters.h"

namespace vellori {
namespace {

using Request = CommandLine::Request;

// Feeds argument lists to CommandLine::parse and checks the request, exit status and printed
// answer that come back. The lists leave out the program's name; the test of undecodable text
// passes an argv instead, where the name comes first. One parameterized table covers a plain run,
// help, version and refused arguments, and two tests loop over local tables for script requests
// and usage errors. The expected status is 0 for what is accepted, 1 for a text that cannot be
// decoded and 2 for a refused argument or a usage error.
struct Case {
    QStringList arguments;
    Request request;
    int exitStatus;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing row would be shown as raw bytes instead of, say,
// [-platform,offscreen,--version].
void PrintTo(const Case& c, std::ostream* out)
{
    *out << "[" << c.arguments.join(",").toStdString() << "]";
}

class CommandLineCases : public testing::TestWithParam<Case> {};

TEST_P(CommandLineCases, AnswersWithTheRequestAndItsStatus)
{
    const CommandLine commandLine = CommandLine::parse(GetParam().arguments);
    EXPECT_EQ(commandLine.request(), GetParam().request) << GetParam().arguments.join(' ').toStdString();
    EXPECT_EQ(commandLine.exitStatus(), GetParam().exitStatus);
}

// Rows are numbered from 0 in the test names, so a row inserted in the middle renumbers those
// after it. An unknown option, a bare word and a known option with a value attached end in status
// 2, while an empty list is a plain run.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineCases,
    testing::Values(Case{{}, Request::Run, 0}, Case{{"--help"}, Request::PrintHelp, 0},
                    Case{{"-h"}, Request::PrintHelp, 0}, Case{{"--version"}, Request::PrintVersion, 0},
                    Case{{"-v"}, Request::PrintVersion, 0},
                    // Before Qt has taken its own options out, help still answers at once.
                    Case{{"-platform", "offscreen", "--version"}, Request::PrintVersion, 0},
                    Case{{"--version", "--help"}, Request::PrintVersion, 0},
                    Case{{"--frobnicate"}, Request::RefuseArgument, 2},
                    Case{{"alarm.wav"}, Request::RefuseArgument, 2}, Case{{""}, Request::RefuseArgument, 2},
                    Case{{"--help=yes"}, Request::RefuseArgument, 2}));

TEST(CommandLine, HelpAndVersionPrintOnStandardOutput)
{
    const CommandLine help = CommandLine::parse({"--help"});
    EXPECT_TRUE(help.answer("1.1.1").startsWith("Usage: vellori [--help | --version]\n"));
    EXPECT_TRUE(help.answer("1.1.1").contains("--version"));
    EXPECT_FALSE(help.answersOnStandardError());

    const CommandLine version = CommandLine::parse({"--version"});
    EXPECT_EQ(version.answer("1.1.1"), "vellori 1.1.1\n");
    EXPECT_FALSE(version.answersOnStandardError());
}

TEST(CommandLine, RefusalNamesTheArgumentOnStandardError)
{
    // The extra x shows that the message names the first argument, not the last.
    const CommandLine refused = CommandLine::parse({"--frobnicate", "x"});
    EXPECT_EQ(refused.answer("1.1.1"), "vellori: unknown argument '--frobnicate'. Try 'vellori --help'.\n");
    EXPECT_TRUE(refused.answersOnStandardError());
    EXPECT_TRUE(CommandLine::parse({}).answer("1.1.1").isEmpty());
}

using Action = ScriptRequest::Action;

// The flags default to false, so a row gives them where it expects true. Aggregates fill in order:
// a row that expects readsStandardInput has to spell out waits as well.
struct ScriptCase {
    QStringList arguments;
    Action action;
    QString text;
    bool waits = false;
    bool readsStandardInput = false;
};

TEST(CommandLine, ScriptRequestsGoToTheRunningCopy)
{
    // Words after --say are joined with single spaces, options included. In "--wait --say Done
    // --wait" the first --wait sets the flag and the second is part of the text, whereas after
    // --play and its one name a trailing --wait is still an option. A lone "-" asks for standard
    // input; followed by more words it is plain text.
    const ScriptCase cases[] = {
        {{"--say", "Build", "finished"}, Action::Say, "Build finished"},
        {{"--say", "--help", "is", "just", "text"}, Action::Say, "--help is just text"},
        {{"--wait", "--say", "Done", "--wait"}, Action::Say, "Done --wait", true},
        {{"--say", "-"}, Action::Say, "", false, true},
        {{"--say", "-", "and", "more"}, Action::Say, "- and more"},
        {{"--think", "Hmm"}, Action::Think, "Hmm"},
        {{"--play", "Greet", "--wait"}, Action::Play, "Greet", true},
        {{"--stop"}, Action::Stop, ""},
        {{"--list-animations"}, Action::ListAnimations, ""},
        {{"--wait", "--read-selection"}, Action::ReadSelection, "", true},
        {{"--voice", "flite:awb"}, Action::ChooseVoice, "flite:awb"},
        {{"--voice", "espeak-ng:en-gb+m3"}, Action::ChooseVoice, "espeak-ng:en-gb+m3"},
        {{"--list-voices"}, Action::ListVoices, ""},
    };
    for (const ScriptCase& script : cases) {
        const CommandLine commandLine = CommandLine::parse(script.arguments);
        const QString given = script.arguments.join(' ');
        // Ends the test at the first row that is not a script request, because comparing the
        // fields of its scriptRequest would then say nothing useful.
        ASSERT_EQ(commandLine.request(), Request::AskRunningCopy) << given.toStdString();
        EXPECT_EQ(commandLine.scriptRequest().action, script.action) << given.toStdString();
        EXPECT_EQ(commandLine.scriptRequest().text, script.text) << given.toStdString();
        EXPECT_EQ(commandLine.scriptRequest().waits, script.waits) << given.toStdString();
        EXPECT_EQ(commandLine.scriptRequest().readsStandardInput, script.readsStandardInput) << given.toStdString();
        EXPECT_EQ(commandLine.exitStatus(), 0);
    }
}

TEST(CommandLine, AScriptRequestThatCannotBeMadeIsAUsageErrorSaidInOneLine)
{
    // An option is not swallowed as a missing value: "--play --wait" lacks a name, and so does
    // "--voice --list-voices". When two requests meet, the message names the second one.
    // "-platform" is refused after --stop, although the table of plain requests lets it stand
    // before --version.
    const std::pair<QStringList, QString> cases[] = {
        {{"--say"}, "vellori: --say needs a text. Try 'vellori --help'.\n"},
        {{"--think"}, "vellori: --think needs a text. Try 'vellori --help'.\n"},
        {{"--play"}, "vellori: --play needs the name of an animation. Try 'vellori --help'.\n"},
        {{"--play", "--wait"}, "vellori: --play needs the name of an animation. Try 'vellori --help'.\n"},
        {{"--wait"}, "vellori: --wait needs a request to wait for. Try 'vellori --help'.\n"},
        {{"--voice"}, "vellori: --voice needs the name of a voice (vellori --list-voices names them). Try 'vellori --help'.\n"},
        {{"--voice", "--list-voices"}, "vellori: --voice needs the name of a voice (vellori --list-voices names them). Try 'vellori --help'.\n"},
        {{"--stop", "--say", "hi"}, "vellori: one request at a time: '--say' comes after another. Try 'vellori --help'.\n"},
        {{"--play", "Greet", "Wave"}, "vellori: unexpected 'Wave'. Try 'vellori --help'.\n"},
        {{"--stop", "-platform", "offscreen"}, "vellori: unexpected '-platform'. Try 'vellori --help'.\n"},
    };
    for (const auto& [arguments, message] : cases) {
        const CommandLine commandLine = CommandLine::parse(arguments);
        EXPECT_EQ(commandLine.request(), Request::RefuseUsage) << arguments.join(' ').toStdString();
        EXPECT_EQ(commandLine.exitStatus(), 2);
        EXPECT_TRUE(commandLine.answersOnStandardError());
        EXPECT_EQ(commandLine.answer("1.1.1").toStdString(), message.toStdString());
    }
}

TEST(CommandLine, ATextThatIsNotUtf8IsRefusedWithStatusOne)
{
    char program[] = "vellori";
    char say[] = "--say";
    // The byte e9 opens a three-byte sequence in UTF-8, and here the string ends right after it,
    // so decoding has to fail.
    char broken[] = "caf\xe9";
    char* argv[] = {program, say, broken, nullptr};
    // The count of 3 leaves out the closing null pointer, as in main.
    const CommandLine commandLine = CommandLine::parse(3, argv);
    EXPECT_EQ(commandLine.request(), Request::RefuseText);
    EXPECT_EQ(commandLine.exitStatus(), 1);
    EXPECT_EQ(commandLine.answer("1.1.1").toStdString(), "vellori: the text is not valid UTF-8.\n");

    char fine[] = "caf\xc3\xa9";
    char* valid[] = {program, say, fine, nullptr};
    EXPECT_EQ(CommandLine::parse(3, valid).scriptRequest().text, QString::fromUtf8("caf\xc3\xa9"));
}

TEST(CommandLine, ReadSelectionPrefersTheSelectionToTheClipboard)
{
    EXPECT_EQ(textToRead("selected", "copied"), "selected");
    EXPECT_EQ(textToRead("", "copied"), "copied");
    // A selection of nothing but white space counts as no selection, so the clipboard is read.
    EXPECT_EQ(textToRead(" \n", "copied"), "copied");
    EXPECT_EQ(textToRead("", ""), "");
}

} // namespace
} // namespace vellori
