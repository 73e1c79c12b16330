// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/speech/SpokenText.h"

#include <algorithm>
#include <QDate>
#include <QHash>
#include <QRegularExpression>

namespace vellori {

namespace {

// A date of three numbers with one separator throughout, or a clock time with optional
// seconds and AM/PM; neither glued to letters, digits or further separators. The dot after
// "p.m." goes with it only inside a sentence; at its end it still ends the sentence.
const QRegularExpression datesAndTimes(QStringLiteral(
    R"((?<![\w/.\-])(?<a>\d{1,4})(?<sep>[/.\-])(?<b>\d{1,2})\k<sep>(?<c>\d{1,4})(?!\w|[/.\-]\d))"
    R"(|(?<![\w:.])(?<hour>\d{1,2}):(?<minute>[0-5]\d)(?::(?<second>[0-5]\d))?)"
    R"((?:\s?(?<half>[AaPp])\.?[Mm](?:\.(?=\s+\p{Ll}))?(?!\w))?(?![\w:]))"));

int numberOf(const QRegularExpressionMatch& match, const QString& name)
{
    // A group that took no part in the match captures an empty string, which toInt() turns into 0,
    // so a time typed without seconds has second 0.
    return match.captured(name).toInt();
}

const char* const units[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
                              "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen",
                              "seventeen", "eighteen", "nineteen"};
// Indexed by the tens digit. The first two entries only keep the places of 0 and 1, as numbers
// under 20 come from units.
const char* const tens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

// 0 to 9999 in words, American style ("two thousand nine", "nineteen oh five" is the year's job).
QString cardinalWords(int number)
{
    if (number < 20)
        return QString::fromLatin1(units[number]);
    if (number < 100) {
        const QString ten = QString::fromLatin1(tens[number / 10]);
        return number % 10 ? ten + u'-' + QString::fromLatin1(units[number % 10]) : ten;
    }
    // Both parts go through this same method and join without an "and": 342 gives "three hundred
    // forty-two".
    if (number < 1000) {
        const QString hundreds = cardinalWords(number / 100) + QStringLiteral(" hundred");
        return number % 100 ? hundreds + u' ' + cardinalWords(number % 100) : hundreds;
    }
    const QString thousands = cardinalWords(number / 1000) + QStringLiteral(" thousand");
    return number % 1000 ? thousands + u' ' + cardinalWords(number % 1000) : thousands;
}

QString ordinalWords(int number)
{
    static const QHash<QString, QString> irregular{
        {QStringLiteral("one"), QStringLiteral("first")},   {QStringLiteral("two"), QStringLiteral("second")},
        {QStringLiteral("three"), QStringLiteral("third")}, {QStringLiteral("five"), QStringLiteral("fifth")},
        {QStringLiteral("eight"), QStringLiteral("eighth")}, {QStringLiteral("nine"), QStringLiteral("ninth")},
        {QStringLiteral("twelve"), QStringLiteral("twelfth")}};
    const QString cardinal = cardinalWords(number);
    // Only the last word takes the ordinal ending: "twenty-first".
    const qsizetype lastStart = std::max(cardinal.lastIndexOf(u'-'), cardinal.lastIndexOf(u' ')) + 1;
    // Without a hyphen or blank lastIndexOf() gives -1, so lastStart is 0 and the whole word is
    // taken. For 21 it is 7, the last word is "one" and the result is "twenty-" plus "first".
    const QString last = cardinal.mid(lastStart);
    QString ordinal;
    if (irregular.contains(last))
        ordinal = irregular.value(last);
    else if (last.endsWith(u'y'))
        ordinal = last.chopped(1) + QStringLiteral("ieth");
    else
        ordinal = last + QStringLiteral("th");
    return cardinal.left(lastStart) + ordinal;
}

// A year as people say it: "twenty twenty-six", "two thousand nine", "nineteen oh five",
// "nineteen hundred".
QString yearWords(int year)
{
    const int century = year / 100;
    const int rest = year % 100;
    // These years read as plain numbers. The last test takes 2009 (century 20, rest 9) but not
    // 2010, which goes on to "twenty ten", nor 1905, whose century is 19.
    if (year < 1000 || year % 1000 == 0 || (century % 10 == 0 && rest < 10))
        return cardinalWords(year);
    if (rest == 0)
        return cardinalWords(century) + QStringLiteral(" hundred");
    if (rest < 10)
        return cardinalWords(century) + QStringLiteral(" oh ") + cardinalWords(rest);
    return cardinalWords(century) + u' ' + cardinalWords(rest);
}

QString spokenDate(const QRegularExpressionMatch& match, DateOrder order)
{
    // The year has all four digits; day and month one or two.
    const bool yearFirst = order == DateOrder::YearMonthDay;
    const QString yearText = match.captured(yearFirst ? u"a" : u"c");
    const QString smallText = match.captured(yearFirst ? u"c" : u"a");
    // The pattern allows one to four digits in both outer numbers, so the lengths are checked
    // here: 12/16/26 is refused, and so is 2026-12-16 unless the order puts the year first. An
    // empty result leaves the text as typed.
    if (yearText.size() != 4 || smallText.size() > 2)
        return {};
    const int a = numberOf(match, QStringLiteral("a"));
    const int b = numberOf(match, QStringLiteral("b"));
    const int c = numberOf(match, QStringLiteral("c"));
    int day = 0;
    int month = 0;
    switch (order) {
    case DateOrder::MonthDayYear:
        month = a;
        day = b;
        break;
    case DateOrder::DayMonthYear:
        day = a;
        month = b;
        break;
    case DateOrder::YearMonthDay:
        month = b;
        day = c;
        break;
    }
    // The pattern does not limit day or month, so QDate does: in MonthDayYear order 16/12/2026
    // would be month 16, and it is refused rather than read the other way round.
    const QDate date(yearText.toInt(), month, day);
    if (!date.isValid())
        return {};
    // The voice speaks English, whatever language the date was written for.
    const QString monthName = QLocale(QLocale::English).monthName(month);
    switch (order) {
    case DateOrder::DayMonthYear:
        return QStringLiteral("the %1 of %2, %3").arg(ordinalWords(day), monthName, yearWords(date.year()));
    case DateOrder::MonthDayYear:
    case DateOrder::YearMonthDay:
        break;
    }
    return QStringLiteral("%1 %2, %3").arg(monthName, ordinalWords(day), yearWords(date.year()));
}

QString spokenTime(const QRegularExpressionMatch& match)
{
    const int hour = numberOf(match, QStringLiteral("hour"));
    const int minute = numberOf(match, QStringLiteral("minute"));
    const int second = numberOf(match, QStringLiteral("second"));
    const QString half = match.captured(u"half").toUpper();
    // The pattern keeps minutes and seconds below 60 but lets the hour be any two digits. With AM
    // or PM it must be 1 to 12, otherwise 0 to 23, so 13:00 PM and 24:00 stay as typed.
    if (half.isEmpty() ? hour > 23 : (hour < 1 || hour > 12))
        return {};
    const QString halfWords = half.isEmpty() ? QString() : half + QStringLiteral("M");
    if (hour == 12 && minute == 0 && second == 0 && !half.isEmpty())
        return halfWords == u"AM" ? QStringLiteral("12 midnight") : QStringLiteral("12 noon");

    // Numbers stay digits here: 3:00 gives "3 o'clock", 15:00 "15 hundred" and 3:05 "3 oh 5". With
    // AM or PM a zero minute matches no branch, so 3:00 PM is just "3 PM".
    QString words = QString::number(hour);
    if (minute == 0 && half.isEmpty())
        words += hour >= 1 && hour <= 12 ? QStringLiteral(" o'clock") : QStringLiteral(" hundred");
    else if (minute > 0 && minute < 10)
        words += QStringLiteral(" oh %1").arg(minute);
    else if (minute >= 10)
        words += QStringLiteral(" %1").arg(minute);
    if (!halfWords.isEmpty())
        words += u' ' + halfWords;
    if (second > 0)
        words += QStringLiteral(" and %1 %2").arg(second).arg(second == 1 ? u"second" : u"seconds");
    return words;
}

} // namespace

DateOrder dateOrderOf(const QLocale& locale)
{
    // The C locale's own short date is not what the program shows (M/d/yyyy).
    if (locale.language() == QLocale::C)
        return DateOrder::MonthDayYear;
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype day = format.indexOf(u'd');
    const qsizetype month = format.indexOf(u'M');
    const qsizetype year = format.indexOf(u'y');
    // The letters' places in the format decide: "yyyy-MM-dd" has them at 0, 5 and 8. A missing
    // letter gives -1, which the tests against 0 keep from counting as first.
    if (year >= 0 && year < month && year < day)
        return DateOrder::YearMonthDay;
    if (day >= 0 && day < month)
        return DateOrder::DayMonthYear;
    return DateOrder::MonthDayYear;
}

SpokenText::SpokenText(const QString& shown, DateOrder order)
{
    qsizetype copiedUpTo = 0;
    for (QRegularExpressionMatchIterator matches = datesAndTimes.globalMatch(shown); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        const QString words = match.hasCaptured(u"sep") ? spokenDate(match, order) : spokenTime(match);
        // copiedUpTo stays where it is, so the characters of a match that is not reworded are
        // copied with the next stretch or the tail.
        if (words.isEmpty())
            continue;
        spoken_ += QStringView(shown).mid(copiedUpTo, match.capturedStart() - copiedUpTo);
        // Recorded after the text before the match is added and before its words are, so
        // spoken_.size() is where the words start. The list is thus in ascending order, which
        // shownPosition() relies on.
        rewordings_.append({int(match.capturedStart()), int(match.capturedLength()), int(spoken_.size()),
                            int(words.size())});
        spoken_ += words;
        copiedUpTo = match.capturedEnd();
    }
    spoken_ += QStringView(shown).mid(copiedUpTo);
}

int SpokenText::shownPosition(int spokenPosition, bool isEnd) const
{
    int shift = 0;
    for (const Rewording& rewording : rewordings_) {
        const int spokenEnd = rewording.spokenStart + rewording.spokenLength;
        // The start of a rewording does not count as inside it; the shift so far already takes it
        // to shownStart.
        if (spokenPosition <= rewording.spokenStart)
            break;
        if (spokenPosition < spokenEnd)
            return isEnd ? rewording.shownStart + rewording.shownLength : rewording.shownStart;
        // How much longer the spoken text has grown up to here, negative if shorter. In "At 3:00
        // PM go" the time spans 3 to 10 and its words "3 PM" span 3 to 7, so the shift is -3 and
        // "go" at spoken 8 maps to shown 11.
        shift = spokenEnd - (rewording.shownStart + rewording.shownLength);
    }
    return spokenPosition - shift;
}

std::pair<int, int> SpokenText::shownSpan(int start, int length) const
{
    const int shownStart = shownPosition(start, false);
    // The end is mapped by itself because a rewording changes lengths: for the "3" of "3 PM" in
    // that example, start 3 stays 3 but end 4 becomes 10, a length of 7.
    const int shownEnd = shownPosition(start + std::max(length, 0), true);
    return {shownStart, std::max(shownEnd - shownStart, 0)};
}

} // namespace vellori
