// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "time/TimeText.h"

using vellori::clockText;
using vellori::dateText;

// Checks the two text functions: clockText must give a twelve-hour time that no locale changes,
// while dateText takes its order and separators from the locale passed in.
TEST(ClockText, IsTwelveHourWithoutLeadingZeroWhateverTheHour)
{
    // Hours 0 and 12 both print as 12, and 19:05:09 becomes 7:05:09 PM: the hour loses its zero,
    // minutes and seconds keep theirs.
    const std::pair<QTime, const char*> cases[] = {
        {QTime(0, 0, 0), "12:00:00 AM"},   {QTime(0, 59, 59), "12:59:59 AM"}, {QTime(1, 0, 0), "1:00:00 AM"},
        {QTime(12, 0, 0), "12:00:00 PM"},  {QTime(23, 59, 59), "11:59:59 PM"}, {QTime(19, 5, 9), "7:05:09 PM"},
    };
    for (const auto& [time, expected] : cases)
        EXPECT_EQ(clockText(time).toStdString(), expected) << time.toString().toStdString();
}

TEST(ClockText, IgnoresTheLocale)
{
    // The default locale is process-wide, so the last line sets C again for the tests after this
    // one.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(clockText(QTime(19, 5, 9)).toStdString(), "7:05:09 PM");
    QLocale::setDefault(QLocale::c());
}

TEST(DateText, FollowsTheShortDateWithFullYear)
{
    EXPECT_EQ(dateText(QDate(2002, 2, 7), QLocale(QLocale::English, QLocale::UnitedStates)).toStdString(), "2/7/2002");
    EXPECT_EQ(dateText(QDate(2002, 2, 7), QLocale(QLocale::German, QLocale::Germany)).toStdString(), "07.02.2002");
    EXPECT_EQ(dateText(QDate(2026, 12, 15), QLocale::c()).toStdString(), "12/15/2026");
}
