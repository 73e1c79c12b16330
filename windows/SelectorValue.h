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

// The joined alarm or reminder text, H:MM:SS AM/PM, or nothing when a selector is refused.
std::optional<QString> normaliseTimeOfDay(const QString& hour, const QString& minute,
                                          const QString& second, const QString& meridiem);

} // namespace vellori
