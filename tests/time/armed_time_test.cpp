// SPDX-License-Identifier: GPL-3.0-or-later
// When an armed time of day counts as come round between two clock readings.

#include "time/ArmedTime.h"

#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace vellori {
namespace {

const QTimeZone newYork("America/New_York");

QDateTime at(int year, int month, int day, int hour, int minute, int second, int millisecond = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, millisecond), newYork);
}

// New York, 2026: spring forward on March 8 at 2:00 AM, fall back on November 1 at 2:00 AM.
QDateTime fromUtc(int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute, second), Qt::UTC).toTimeZone(newYork);
}

TEST(ArmedTimeParse, ReadsTheClockFormOnly)
{
    EXPECT_EQ(parseArmedTime("7:05:00 PM"), QTime(19, 5, 0));
    EXPECT_EQ(parseArmedTime("12:00:00 AM"), QTime(0, 0, 0));
    EXPECT_EQ(parseArmedTime("12:30:15 PM"), QTime(12, 30, 15));
    EXPECT_EQ(parseArmedTime("11:59:59 PM"), QTime(23, 59, 59));
    for (const char* never : {"", "07:05:00 PM", "7:05:00 pm", "7:5:00 PM", "13:00:00 PM",
                              "0:00:00 AM", "7:60:00 AM", "Hour:00:00 AM", " 7:05:00 PM",
                              "7:05:00 PM ", "7:05:00  PM", "7:05:00"})
        EXPECT_EQ(parseArmedTime(never), std::nullopt) << never;
}

TEST(ArmedTimeParse, EveryClockTextOfTheDayParsesBackToItsTime)
{
    const QLocale c = QLocale::c();
    for (int second = 0; second < 24 * 3600; ++second) {
        const QTime time = QTime(0, 0).addSecs(second);
        const QString text = c.toString(time, "h:mm:ss AP");
        ASSERT_EQ(parseArmedTime(text), time) << text.toStdString();
    }
}

struct SpanCase {
    const char* name;
    QTime armed;
    std::optional<QDateTime> previous;
    QDateTime now;
    bool cameRound;
};

void PrintTo(const SpanCase& spanCase, std::ostream* out) { *out << spanCase.name; }

class ArmedTimeSpan : public ::testing::TestWithParam<SpanCase> {};

TEST_P(ArmedTimeSpan, Decides)
{
    const SpanCase& spanCase = GetParam();
    EXPECT_EQ(armedTimeCameRound(spanCase.armed, spanCase.previous, spanCase.now), spanCase.cameRound);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArmedTimeSpan,
    ::testing::Values(
        SpanCase{"exact second", QTime(10, 0), at(2026, 5, 4, 9, 59, 59), at(2026, 5, 4, 10, 0, 0), true},
        SpanCase{"next second is not yet", QTime(10, 0, 1), at(2026, 5, 4, 9, 59, 59), at(2026, 5, 4, 10, 0, 0), false},
        SpanCase{"previous reading is already past", QTime(9, 59, 59), at(2026, 5, 4, 9, 59, 59), at(2026, 5, 4, 10, 0, 0), false},
        SpanCase{"milliseconds do not matter", QTime(10, 0), at(2026, 5, 4, 9, 59, 59, 999), at(2026, 5, 4, 10, 0, 0, 1), true},
        SpanCase{"skipped second", QTime(10, 0), at(2026, 5, 4, 9, 59, 59), at(2026, 5, 4, 10, 0, 1), true},
        SpanCase{"no previous reading: exact only", QTime(10, 0), std::nullopt, at(2026, 5, 4, 10, 0, 0), true},
        SpanCase{"no previous reading: no sweep", QTime(10, 0), std::nullopt, at(2026, 5, 4, 10, 0, 1), false},
        SpanCase{"midnight wrap", QTime(0, 0), at(2026, 5, 4, 23, 59, 59), at(2026, 5, 5, 0, 0, 0), true},
        SpanCase{"midnight wrap, last second before", QTime(23, 59, 59), at(2026, 5, 4, 23, 59, 59), at(2026, 5, 5, 0, 0, 0), false},
        SpanCase{"skip across midnight, before", QTime(23, 59, 59), at(2026, 5, 4, 23, 59, 58), at(2026, 5, 5, 0, 0, 1), true},
        SpanCase{"skip across midnight, after", QTime(0, 0, 0), at(2026, 5, 4, 23, 59, 58), at(2026, 5, 5, 0, 0, 1), true},
        SpanCase{"suspend of two hours fires late", QTime(11, 0), at(2026, 5, 4, 10, 0, 0), at(2026, 5, 4, 12, 0, 5), true},
        SpanCase{"suspend does not reach ahead", QTime(12, 30), at(2026, 5, 4, 10, 0, 0), at(2026, 5, 4, 12, 0, 5), false},
        SpanCase{"suspend of days", QTime(9, 30), at(2026, 5, 4, 10, 0, 0), at(2026, 5, 7, 9, 0, 0), true},
        SpanCase{"spring forward over the armed time", QTime(2, 30), fromUtc(3, 8, 6, 59, 59), fromUtc(3, 8, 7, 0, 0), true},
        SpanCase{"spring forward, first shown second", QTime(3, 0), fromUtc(3, 8, 6, 59, 59), fromUtc(3, 8, 7, 0, 0), true},
        SpanCase{"spring forward, untouched time", QTime(3, 0, 1), fromUtc(3, 8, 6, 59, 59), fromUtc(3, 8, 7, 0, 0), false},
        SpanCase{"fall back does not sweep the hour again", QTime(1, 30), fromUtc(11, 1, 5, 59, 59), fromUtc(11, 1, 6, 0, 0), false},
        SpanCase{"fall back, the shown second itself", QTime(1, 0), fromUtc(11, 1, 5, 59, 59), fromUtc(11, 1, 6, 0, 0), true},
        SpanCase{"clock set back by a day", QTime(9, 0), at(2026, 5, 5, 10, 0, 0), at(2026, 5, 4, 10, 0, 0), false}));

// A whole night ticked second by second. On the fall-back night the armed 1:30 AM is
// shown twice and so comes round exactly twice; the backward jump adds nothing, and
// disarming on the first firing is what keeps the alarm from ringing the second time.
// On the spring-forward night 2:30 AM is never shown, yet comes round once.
struct NightCase {
    const char* name;
    QTime armed;
    QDateTime first;
    QDateTime last;
    int comings;
};

void PrintTo(const NightCase& night, std::ostream* out) { *out << night.name; }

class ArmedTimeNight : public ::testing::TestWithParam<NightCase> {};

TEST_P(ArmedTimeNight, ComesRoundOncePerShowing)
{
    const NightCase& night = GetParam();
    QDateTime previous = night.first;
    int comings = 0;
    for (QDateTime now = previous.addSecs(1); now <= night.last; now = now.addSecs(1)) {
        if (armedTimeCameRound(night.armed, previous, now))
            ++comings;
        previous = now;
    }
    EXPECT_EQ(comings, night.comings);
}

INSTANTIATE_TEST_SUITE_P(
    Nights, ArmedTimeNight,
    ::testing::Values(
        // 12:00 AM daylight time to 3:00 AM standard time.
        NightCase{"fall_back", QTime(1, 30), fromUtc(11, 1, 4, 0, 0), fromUtc(11, 1, 8, 0, 0), 2},
        NightCase{"spring_forward", QTime(2, 30), fromUtc(3, 8, 5, 0, 0), fromUtc(3, 8, 9, 0, 0), 1}));

} // namespace
} // namespace vellori

namespace vellori {
namespace {

TEST(ArmedTimeTracker, ItemNotComparedAtItsSecondComesRoundAtTheNextComparison)
{
    ArmedTimeTracker alarm;
    ArmedTimeTracker reminder;
    const QString armed = "10:00:00 AM";
    // Both compared at 9:59:59; at 10:00:00 only the alarm is compared, since it fired.
    EXPECT_FALSE(alarm.cameRound(armed, "9:59:59 AM", at(2026, 5, 4, 9, 59, 59)));
    EXPECT_FALSE(reminder.cameRound(armed, "9:59:59 AM", at(2026, 5, 4, 9, 59, 59)));
    EXPECT_TRUE(alarm.cameRound(armed, "10:00:00 AM", at(2026, 5, 4, 10, 0, 0)));
    EXPECT_TRUE(reminder.cameRound(armed, "10:00:01 AM", at(2026, 5, 4, 10, 0, 1)));
    // Each comparison starts the next span: no second firing.
    EXPECT_FALSE(reminder.cameRound(armed, "10:00:02 AM", at(2026, 5, 4, 10, 0, 2)));
}

TEST(ArmedTimeTracker, EmptyOrUnreadableTextsNeverComeRound)
{
    ArmedTimeTracker tracker;
    EXPECT_FALSE(tracker.cameRound("", "10:00:00 AM", at(2026, 5, 4, 10, 0, 0)));
    EXPECT_FALSE(tracker.cameRound("10:00:00 am", "10:00:01 AM", at(2026, 5, 4, 10, 0, 1)));
    EXPECT_FALSE(tracker.cameRound("Hour:00:00 AM", "10:00:02 AM", at(2026, 5, 4, 10, 0, 2)));
}

TEST(ArmedTimeTracker, ShownTextMatchesEvenWhenTheClockReadingIsAlreadyNextSecond)
{
    // The caption was set just before the second turned; the exact text still counts.
    ArmedTimeTracker tracker;
    EXPECT_TRUE(tracker.cameRound("10:00:00 AM", "10:00:00 AM", at(2026, 5, 4, 10, 0, 1)));
}

} // namespace
} // namespace vellori
