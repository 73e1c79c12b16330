// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns what the user typed into a time selector into the list's own form, or refuses it.

#include <optional>
#include <QString>

namespace vellori {

enum class SelectorKind { Hour, Minute, Second, Meridiem };

// "5" as a minute becomes "05", "07" as an hour becomes "7", " pm " becomes "PM".
// Anything that names no valid value (a placeholder, an empty text, "13", "7.5",
// digits of another script) gives no value, so the caller refuses it.
std::optional<QString> normaliseSelector(SelectorKind kind, const QString& typed);

// The four selectors of an alarm or reminder, each in its list's form.
struct TimeOfDaySelection {
    QString hour;
    QString minute;
    QString second;
    QString meridiem;

    // The alarm or reminder text, H:MM:SS AM/PM: the form of the clock text.
    QString text() const;
};

// Nothing when any of the four is refused.
std::optional<TimeOfDaySelection> normaliseSelection(const QString& hour, const QString& minute,
                                                     const QString& second, const QString& meridiem);

} // namespace vellori
