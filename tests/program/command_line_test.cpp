// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "program/CommandLine.h"

namespace vellori {
namespace {

using Request = CommandLine::Request;

struct Case {
    QStringList arguments;
    Request request;
    int exitStatus;
};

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
    const CommandLine refused = CommandLine::parse({"--frobnicate", "x"});
    EXPECT_EQ(refused.answer("1.1.1"), "vellori: unknown argument '--frobnicate'. Try 'vellori --help'.\n");
    EXPECT_TRUE(refused.answersOnStandardError());
    EXPECT_TRUE(CommandLine::parse({}).answer("1.1.1").isEmpty());
}

} // namespace
} // namespace vellori
