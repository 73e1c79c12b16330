// SPDX-License-Identifier: GPL-3.0-or-later
#include "time/SelectorValue.h"

namespace vellori {

namespace {

// Only blanks and tabs around the value are forgiven; a line break is not something
// a user types into a one-line selector on purpose.
QString withoutSurroundingBlanks(const QString& typed)
{
    // The text kept is the half-open range [first, last). If it is all blanks, first reaches last
    // and mid() returns an empty text, which the number and meridiem checks then refuse.
    qsizetype first = 0;
    qsizetype last = typed.size();
    auto isBlank = [](QChar character) { return character == u' ' || character == u'\t'; };
    while (first < last && isBlank(typed.at(first)))
        ++first;
    // The bounds test has to come first, since at(last - 1) on an empty range would read outside
    // the text.
    while (last > first && isBlank(typed.at(last - 1)))
        --last;
    return typed.mid(first, last - first);
}

// ASCII digits only: QString::toInt would accept signs, blanks and other scripts.
std::optional<int> parseDigits(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    int value = 0;
    int significantDigits = 0;
    for (QChar character : text) {
        if (character < u'0' || character > u'9')
            return std::nullopt;
        value = value * 10 + (character.unicode() - u'0');
        // Counting starts at the first non-zero digit: "007" gives 7 with one significant digit,
        // while "105" is refused at its third. Stopping there also keeps value below 1000, so a
        // long run of digits cannot overflow the int.
        if (value > 0)
            ++significantDigits;
        // Leading zeros are harmless; a third significant digit is out of every range.
        if (significantDigits > 2)
            return std::nullopt;
    }
    return value;
}

std::optional<QString> normaliseNumber(const QString& text, int lowest, int highest, int width)
{
    const std::optional<int> value = parseDigits(text);
    if (!value || *value < lowest || *value > highest)
        return std::nullopt;
    // The width only pads and does not cut: 5 with width 2 becomes "05", and 12 with width 1 stays
    // "12".
    return QString::number(*value).rightJustified(width, u'0');
}

std::optional<QString> normaliseMeridiem(const QString& text)
{
    const QString upper = text.toUpper();
    if (upper == u"AM" || upper == u"PM")
        return upper;
    return std::nullopt;
}

} // namespace

std::optional<QString> normaliseSelector(SelectorKind kind, const QString& typed)
{
    const QString text = withoutSurroundingBlanks(typed);
    switch (kind) {
    case SelectorKind::Hour:
        return normaliseNumber(text, 1, 12, 1);
    case SelectorKind::Minute:
    case SelectorKind::Second:
        return normaliseNumber(text, 0, 59, 2);
    case SelectorKind::Meridiem:
        return normaliseMeridiem(text);
    }
    // Reached only by a kind outside the four enumerators, as each case above returns.
    return std::nullopt;
}

QString TimeOfDaySelection::text() const
{
    // The parts are joined as they stand, so they must already be normalised: "7", "05", "09" and
    // "PM" give "7:05:09 PM", but a minute left as "5" would not fit the armed-time pattern.
    return hour + u':' + minute + u':' + second + u' ' + meridiem;
}

std::optional<TimeOfDaySelection> normaliseSelection(const QString& hour, const QString& minute,
                                                     const QString& second, const QString& meridiem)
{
    auto hourValue = normaliseSelector(SelectorKind::Hour, hour);
    auto minuteValue = normaliseSelector(SelectorKind::Minute, minute);
    auto secondValue = normaliseSelector(SelectorKind::Second, second);
    auto meridiemValue = normaliseSelector(SelectorKind::Meridiem, meridiem);
    if (!hourValue || !minuteValue || !secondValue || !meridiemValue)
        return std::nullopt;
    return TimeOfDaySelection{*hourValue, *minuteValue, *secondValue, *meridiemValue};
}

} // namespace vellori
