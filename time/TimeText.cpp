// SPDX-License-Identifier: GPL-3.0-or-later
#include "time/TimeText.h"

namespace vellori {

QString clockText(const QTime& time)
{
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2:%3 %4")
        .arg(hour12)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString dateText(const QDate& date, const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // Short formats often carry two-digit years; a date read aloud needs the whole year.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    // The C locale has no short form of its own worth showing; fall back to M/d/yyyy.
    if (locale.language() == QLocale::C)
        format = QStringLiteral("M/d/yyyy");
    return locale.toString(date, format);
}

} // namespace vellori
