// SPDX-License-Identifier: GPL-3.0-or-later
#include "time/ArmedTime.h"

#include <utility>

#include <QRegularExpression>

namespace vellori {

namespace {

// The clock text and the normalised selectors share this one form.
const QRegularExpression& armedTextPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(1[0-2]|[1-9]):([0-5][0-9]):([0-5][0-9]) (AM|PM)$"));
    return pattern;
}

// The date and time as the clock face shows them in the moment's own zone, with the
// zone stripped, so that comparisons follow the wall clock rather than elapsed time.
QDateTime wallTime(const QDateTime& moment)
{
    const QTime time = moment.time();
    return QDateTime(moment.date(), QTime(time.hour(), time.minute(), time.second()), Qt::UTC);
}

} // namespace

std::optional<QTime> parseArmedTime(const QString& armedText)
{
    const QRegularExpressionMatch match = armedTextPattern().match(armedText);
    if (!match.hasMatch())
        return std::nullopt;
    const int twelveHour = match.captured(1).toInt();
    const bool afternoon = match.captured(4) == u"PM";
    const int hour = (twelveHour % 12) + (afternoon ? 12 : 0);
    return QTime(hour, match.captured(2).toInt(), match.captured(3).toInt());
}

bool armedTimeCameRound(QTime armed, const std::optional<QDateTime>& previous, const QDateTime& now)
{
    const QDateTime end = wallTime(now);
    if (end.time() == armed)
        return true;
    if (!previous)
        return false;
    const QDateTime start = wallTime(*previous);
    // The first showing of the armed time after the start must lie in (start, end]. A
    // clock that went back leaves the span empty; one longer than a day holds every time.
    QDateTime candidate(start.date(), armed, Qt::UTC);
    if (candidate <= start)
        candidate = candidate.addDays(1);
    return candidate <= end;
}

bool ArmedTimeTracker::cameRound(const QString& armedText, const QString& clockText, const QDateTime& now)
{
    const std::optional<QDateTime> previous = std::exchange(lastCompared_, now);
    if (armedText.isEmpty())
        return false;
    if (armedText == clockText)
        return true;
    const std::optional<QTime> armed = parseArmedTime(armedText);
    return armed && armedTimeCameRound(*armed, previous, now);
}

} // namespace vellori
