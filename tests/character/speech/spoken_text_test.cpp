// SPDX-License-Identifier: GPL-3.0-or-later
// Dates and times as a person reads them; all other text exactly as given.
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "character/speech/SpokenText.h"

using namespace vellori;

namespace {

// One row of the table: the text as typed, the order in which its numeric dates are to be read,
// and the exact wording expected. Both strings are UTF-8, and a row whose two strings are equal
// demands that nothing is touched.
struct Wording {
    const char* shown;
    DateOrder order;
    const char* spoken;
};

class SpokenWording : public testing::TestWithParam<Wording> {};

// The whole result is compared, so a row also checks that the words and punctuation around a date
// or time survive.
TEST_P(SpokenWording, ReadsDatesAndTimesAsAPersonWould)
{
    const Wording& wording = GetParam();
    EXPECT_EQ(SpokenText(QString::fromUtf8(wording.shown), wording.order).text(),
              QString::fromUtf8(wording.spoken));
}

constexpr DateOrder mdy = DateOrder::MonthDayYear;
constexpr DateOrder dmy = DateOrder::DayMonthYear;
constexpr DateOrder ymd = DateOrder::YearMonthDay;

// The order decides both validity and wording: 16.12.2026 day first gives "the sixteenth of
// December", while 16/12/2026 month first has no month 16 and stays as typed. Years are read in
// pairs, as in "nineteen oh five", but 2000 to 2009 as "two thousand nine". A date needs a
// four-digit year, matching separators and no letter or further part attached. In times, zero
// seconds are dropped and minutes below ten gain "oh". The last dot of "p.m." goes before "sharp"
// but stays before "Now", where it also ends the sentence.
INSTANTIATE_TEST_SUITE_P(
    Texts, SpokenWording,
    testing::Values(
        // Dates in the order of the locale's short date.
        Wording{"12/16/2026", mdy, "December sixteenth, twenty twenty-six"},
        Wording{"The date today is: 2/7/2002;", mdy, "The date today is: February seventh, two thousand two;"},
        Wording{"12-17-2026", mdy, "December seventeenth, twenty twenty-six"},
        Wording{"16.12.2026", dmy, "the sixteenth of December, twenty twenty-six"},
        Wording{"21/12/2026", dmy, "the twenty-first of December, twenty twenty-six"},
        Wording{"2026-12-16", ymd, "December sixteenth, twenty twenty-six"},
        Wording{"2/29/2028", mdy, "February twenty-ninth, twenty twenty-eight"},
        // Every kind of ordinal day and of year.
        Wording{"1/1/2000", mdy, "January first, two thousand"},
        Wording{"3/2/2009", mdy, "March second, two thousand nine"},
        Wording{"3/3/2010", mdy, "March third, twenty ten"},
        Wording{"5/5/1905", mdy, "May fifth, nineteen oh five"},
        Wording{"8/8/1900", mdy, "August eighth, nineteen hundred"},
        Wording{"9/9/1999", mdy, "September ninth, nineteen ninety-nine"},
        Wording{"11/12/2100", mdy, "November twelfth, twenty-one hundred"},
        Wording{"10/20/2101", mdy, "October twentieth, twenty-one oh one"},
        Wording{"7/22/1066", mdy, "July twenty-second, ten sixty-six"},
        Wording{"6/23/1000", mdy, "June twenty-third, one thousand"},
        Wording{"4/30/0999", mdy, "April thirtieth, nine hundred ninety-nine"},
        Wording{"12/31/9999", mdy, "December thirty-first, ninety-nine ninety-nine"},
        // Not dates: left exactly as typed.
        Wording{"16/12/2026", mdy, "16/12/2026"},
        Wording{"2/30/2026", mdy, "2/30/2026"},
        Wording{"1/2/3", mdy, "1/2/3"},
        Wording{"12/16/26", mdy, "12/16/26"},
        Wording{"12/16-2026", mdy, "12/16-2026"},
        Wording{"12/16/2026/5", mdy, "12/16/2026/5"},
        Wording{"version 1.2.2026b", dmy, "version 1.2.2026b"},
        Wording{"x12/16/2026", mdy, "x12/16/2026"},
        // Clock times.
        Wording{"12:00:00 AM", mdy, "12 midnight"},
        Wording{"12:00:00 PM", mdy, "12 noon"},
        Wording{"7:05:09 PM", mdy, "7 oh 5 PM and 9 seconds"},
        Wording{"9:45:00 AM", mdy, "9 45 AM"},
        Wording{"9:00:00 AM", mdy, "9 AM"},
        Wording{"12:30:01 am", mdy, "12 30 AM and 1 second"},
        Wording{"meet at 5:30 p.m. sharp", mdy, "meet at 5 30 PM sharp"},
        Wording{"It is 5:30pm.", mdy, "It is 5 30 PM."},
        Wording{"It is 5:30 p.m. Now.", mdy, "It is 5 30 PM. Now."},
        Wording{"14:30", mdy, "14 30"},
        Wording{"9:00", mdy, "9 o'clock"},
        Wording{"0:00", mdy, "0 hundred"},
        // Not times.
        Wording{"13:00:00 PM", mdy, "13:00:00 PM"},
        Wording{"24:00", mdy, "24:00"},
        Wording{"10:61", mdy, "10:61"},
        Wording{"1:2", mdy, "1:2"},
        Wording{"1:23:45:67", mdy, "1:23:45:67"},
        Wording{"ratio 3:45x", mdy, "ratio 3:45x"},
        // Both in one sentence, and text that merely looks like markup.
        Wording{"Alarm at 7:05:09 PM on 12/16/2026!", mdy,
                "Alarm at 7 oh 5 PM and 9 seconds on December sixteenth, twenty twenty-six!"},
        Wording{"<speak>12:00:00 AM</speak>", mdy, "<speak>12 midnight</speak>"},
        Wording{"", mdy, ""}));

TEST(SpokenText, WordsMapBackToTheTextAsShown)
{
    //                   0         1         2
    //                   0123456789012345678901234
    const QString shown = QStringLiteral("On 12/16/2026 at 9:00 AM ok");
    // Month first is needed here: read day first, 12/16/2026 would name month 16 and would not
    // become a date at all.
    const SpokenText spoken(shown, DateOrder::MonthDayYear);
    // This must stop the test on failure, since the lookups below search this wording, and a word
    // that is missing would give them the position -1.
    ASSERT_EQ(spoken.text(), QStringLiteral("On December sixteenth, twenty twenty-six at 9 AM ok"));
    // Finds a word in the spoken text and asks which part of the shown text it came from, as start
    // and length. It takes the first occurrence, so a word used here must not appear earlier, not
    // even inside another word.
    const auto span = [&](const QString& word) {
        return spoken.shownSpan(int(spoken.text().indexOf(word)), int(word.size()));
    };
    EXPECT_EQ(span(QStringLiteral("On")), std::make_pair(0, 2));
    // Each spoken word of the date stands for the whole date as shown.
    EXPECT_EQ(span(QStringLiteral("December")), std::make_pair(3, 10));
    EXPECT_EQ(span(QStringLiteral("twenty-six")), std::make_pair(3, 10));
    // Plain text after a replaced date must be shifted back: "at" starts at 41 in the spoken text
    // but at 14 in the shown one, because the date grew from 10 characters to 37.
    EXPECT_EQ(span(QStringLiteral("at")), std::make_pair(14, 2));
    // The time is replaced as one piece too, so "AM" maps to all seven characters of "9:00 AM"
    // from 17 on, not to the two letters at 22.
    EXPECT_EQ(span(QStringLiteral("AM")), std::make_pair(17, 7));
    EXPECT_EQ(span(QStringLiteral("ok")), std::make_pair(25, 2));
}

// The two English locales expect different orders, so the territory has to count and not just the
// language. The locales are named outright, which keeps the result independent of the machine's
// own settings.
TEST(SpokenText, DateOrderFollowsTheLocalesShortDate)
{
    EXPECT_EQ(dateOrderOf(QLocale(QLocale::English, QLocale::UnitedStates)), DateOrder::MonthDayYear);
    EXPECT_EQ(dateOrderOf(QLocale(QLocale::English, QLocale::UnitedKingdom)), DateOrder::DayMonthYear);
    EXPECT_EQ(dateOrderOf(QLocale(QLocale::German, QLocale::Germany)), DateOrder::DayMonthYear);
    EXPECT_EQ(dateOrderOf(QLocale(QLocale::Swedish, QLocale::Sweden)), DateOrder::YearMonthDay);
    EXPECT_EQ(dateOrderOf(QLocale::c()), DateOrder::MonthDayYear);  // the program shows M/d/yyyy
}

} // namespace
