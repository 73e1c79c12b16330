// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The clock text and the date text that the main windows show and the watch matches.

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

namespace vellori {

// Always H:MM:SS AM/PM (7:05:09 PM), whatever the locale, so that it matches the texts
// that the alarm and reminder selectors build.
QString clockText(const QTime& time);

// The locale's short date with four-digit years (2/7/2002 for U.S. English).
QString dateText(const QDate& date, const QLocale& locale = QLocale::system());

} // namespace vellori
