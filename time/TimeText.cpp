// SPDX-License-Identifier: GPL-3.0-or-later
#include "time/TimeText.h"

#include <cstdio>

namespace vellori {

QString clockText(const QTime& time)
{
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    // Built by hand: the clock's label asks for it every second.
    char text[40];
    std::snprintf(text, sizeof text, "%d:%02d:%02d %s", hour12, time.minute(), time.second(), time.hour() < 12 ? "AM" : "PM");
    return QString::fromLatin1(text);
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
