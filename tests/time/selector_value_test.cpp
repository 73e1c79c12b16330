// SPDX-License-Identifier: GPL-3.0-or-later
// Typed selector values: what is normalised to the list's form and what is refused.

#include "time/SelectorValue.h"

#include <gtest/gtest.h>

namespace vellori {
namespace {

// Checks how typed selector text is brought to one standard form or turned down. Tables of cases,
// one for the hour, one shared by minute and second and one for AM/PM, run through a single
// parameterised test that compares the result with the expected text. Two plain tests then cover
// the four parts taken together, up to the joined clock text.
struct SelectorCase {
    SelectorKind kind;
    QString typed;
    std::optional<QString> expected;
};

// GoogleTest finds this by its name and the argument's namespace. The quotes make blanks at either
// end of the typed text visible in a failure message.
void PrintTo(const SelectorCase& selectorCase, std::ostream* out)
{
    *out << '"' << selectorCase.typed.toStdString() << '"';
}

class SelectorValueTable : public ::testing::TestWithParam<SelectorCase> {};

TEST_P(SelectorValueTable, NormalisesOrRefuses)
{
    const SelectorCase& selectorCase = GetParam();
    // Two optionals are equal when both are empty or both hold the same text, so one comparison
    // covers accepted and refused input.
    EXPECT_EQ(normaliseSelector(selectorCase.kind, selectorCase.typed), selectorCase.expected);
}

// An empty optional, which a refusal must equal; an accepted empty string would not match it.
const std::optional<QString> refused;

// Hours run from 1 to 12 and lose leading zeros: "0012" gives "12". Spaces and tabs around the
// number are dropped, yet a newline is refused. Digits outside ASCII, here an Arabic-Indic 3 and a
// full-width 7, do not count as digits, and the twenty nines exceed even a 64-bit integer.
INSTANTIATE_TEST_SUITE_P(
    Hour, SelectorValueTable,
    ::testing::Values(SelectorCase{SelectorKind::Hour, "7", "7"},
                      SelectorCase{SelectorKind::Hour, "07", "7"},
                      SelectorCase{SelectorKind::Hour, "  12\t", "12"},
                      SelectorCase{SelectorKind::Hour, "1", "1"},
                      SelectorCase{SelectorKind::Hour, "0012", "12"},
                      SelectorCase{SelectorKind::Hour, "0", refused},
                      SelectorCase{SelectorKind::Hour, "00", refused},
                      SelectorCase{SelectorKind::Hour, "13", refused},
                      SelectorCase{SelectorKind::Hour, "Hour", refused},
                      SelectorCase{SelectorKind::Hour, "hour", refused},
                      SelectorCase{SelectorKind::Hour, "Hr", refused},
                      SelectorCase{SelectorKind::Hour, "", refused},
                      SelectorCase{SelectorKind::Hour, "   ", refused},
                      SelectorCase{SelectorKind::Hour, "7.5", refused},
                      SelectorCase{SelectorKind::Hour, "+7", refused},
                      SelectorCase{SelectorKind::Hour, "-1", refused},
                      SelectorCase{SelectorKind::Hour, "1 2", refused},
                      SelectorCase{SelectorKind::Hour, "7\n", refused},
                      SelectorCase{SelectorKind::Hour, QString::fromUtf8("\u0663"), refused},
                      SelectorCase{SelectorKind::Hour, QString::fromUtf8("\uff17"), refused},
                      SelectorCase{SelectorKind::Hour, "99999999999999999999", refused}));

// Here zero is valid and the result has two digits, so both padding and shortening occur: "5"
// becomes "05" and "000" becomes "00". The range ends at 59.
INSTANTIATE_TEST_SUITE_P(
    MinuteAndSecond, SelectorValueTable,
    ::testing::Values(SelectorCase{SelectorKind::Minute, "5", "05"},
                      SelectorCase{SelectorKind::Minute, "05", "05"},
                      SelectorCase{SelectorKind::Minute, "0", "00"},
                      SelectorCase{SelectorKind::Minute, " 59 ", "59"},
                      SelectorCase{SelectorKind::Minute, "60", refused},
                      SelectorCase{SelectorKind::Minute, "Minute(s)", refused},
                      SelectorCase{SelectorKind::Minute, "Min", refused},
                      SelectorCase{SelectorKind::Second, "000", "00"},
                      SelectorCase{SelectorKind::Second, "9", "09"},
                      SelectorCase{SelectorKind::Second, "Second", refused},
                      SelectorCase{SelectorKind::Second, "Sec", refused},
                      SelectorCase{SelectorKind::Second, "5s", refused},
                      SelectorCase{SelectorKind::Second, "", refused}));

// Case and surrounding spaces are forgiven, but the two letters must both be there with nothing
// between them.
INSTANTIATE_TEST_SUITE_P(
    Meridiem, SelectorValueTable,
    ::testing::Values(SelectorCase{SelectorKind::Meridiem, "AM", "AM"},
                      SelectorCase{SelectorKind::Meridiem, "pm", "PM"},
                      SelectorCase{SelectorKind::Meridiem, " pM ", "PM"},
                      SelectorCase{SelectorKind::Meridiem, "Am", "AM"},
                      SelectorCase{SelectorKind::Meridiem, "A.M.", refused},
                      SelectorCase{SelectorKind::Meridiem, "A", refused},
                      SelectorCase{SelectorKind::Meridiem, "", refused}));

TEST(SelectorValue, SelectionJoinsNormalisedPartsIntoTheClockForm)
{
    const auto selection = normaliseSelection("07", "5", " 0 ", "pm");
    // Stops the test on a refusal, since the lines below read through the optional.
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->hour, "7");
    EXPECT_EQ(selection->minute, "05");
    EXPECT_EQ(selection->second, "00");
    EXPECT_EQ(selection->meridiem, "PM");
    EXPECT_EQ(selection->text(), "7:05:00 PM");
    // Midnight keeps its 12: the parts are joined as they are, with no change to a 24-hour form.
    EXPECT_EQ(normaliseSelection("12", "00", "00", "AM")->text(), "12:00:00 AM");
}

TEST(SelectorValue, SelectionIsRefusedWhenAnyPartIsRefused)
{
    // Each line spoils a different part and leaves the other three valid, so a refusal can come
    // only from that part.
    EXPECT_FALSE(normaliseSelection("Hour", "00", "00", "AM"));
    EXPECT_FALSE(normaliseSelection("7", "Minute(s)", "00", "AM"));
    EXPECT_FALSE(normaliseSelection("7", "00", "Second", "AM"));
    EXPECT_FALSE(normaliseSelection("7", "00", "00", "noon"));
}

} // namespace
} // namespace vellori
