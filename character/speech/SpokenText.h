// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the voice says for a text the program shows: dates and clock times worded as a
// person reads them ("12/16/2026" as "December sixteenth, twenty twenty-six", "12:00:00 AM"
// as "12 midnight"), everything else as given. Word positions in the spoken text map back to the shown text,
// so the balloon shows each word of what it displays while its spoken form is heard.

#include <utility>
#include <QList>
#include <QLocale>
#include <QString>

namespace vellori {

// The order of day, month and year in a locale's short date.
enum class DateOrder { MonthDayYear, DayMonthYear, YearMonthDay };

DateOrder dateOrderOf(const QLocale& locale);

class SpokenText {
public:
    SpokenText() = default;
    SpokenText(const QString& shown, DateOrder order);

    const QString& text() const { return spoken_; }
    // The span of the shown text that the spoken span [start, start + length) stands for;
    // a word inside a reworded date or time stands for the whole of it.
    std::pair<int, int> shownSpan(int start, int length) const;

private:
    struct Rewording {
        int shownStart = 0;
        int shownLength = 0;
        int spokenStart = 0;
        int spokenLength = 0;
    };

    int shownPosition(int spokenPosition, bool isEnd) const;

    QString spoken_;
    QList<Rewording> rewordings_;
};

} // namespace vellori
