// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the user set that must outlive the program (the armed alarm and the reminder with its
// event text), its plain file form, and what the next start makes of it.

#include <optional>
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "time/SelectorValue.h"

namespace vellori {

// One armed time of day. `armedAt` is when it was set: it can have come round at any moment
// after that, also while the program was not running.
struct KeptItem {
    QString time;  // H:MM:SS AM/PM; empty: nothing armed
    QDateTime armedAt;

    bool isArmed() const { return !time.isEmpty(); }
    bool operator==(const KeptItem&) const = default;
};

struct KeptState {
    KeptItem alarm;
    KeptItem reminder;
    QString event;  // the reminder's event text

    bool isEmpty() const { return !alarm.isArmed() && !reminder.isArmed(); }
    bool operator==(const KeptState&) const = default;
};

// The file form's version; a file of another version is not guessed at.
inline constexpr int keptStateVersion = 1;

// JSON: {"version": 1, "alarm": {"time", "armedAt"}, "reminder": {"time", "armedAt", "event"}},
// with absent items for nothing armed and moments in UTC.
QByteArray encodeKeptState(const KeptState& state);

struct DecodedState {
    std::optional<KeptState> state;  // nothing when the text is not a kept state
    QString fault;                    // why not, or why an item was dropped, for the log
    // Items whose fields were bad: each is dropped alone, the other one stands.
    QStringList lostItems;
};
DecodedState decodeKeptState(const QByteArray& text);

// What a start does with one kept item.
struct Restoration {
    enum class Kind { Armed, Missed };
    Kind kind;
    QDateTime due;  // the first showing of the time after it was armed, local wall time
};

// Nothing when the item is not armed. Missed when its time came round while the program was
// down (before the second shown now); it then rings late.
std::optional<Restoration> restorationOf(const KeptItem& item, const QDateTime& now);

// The selectors that show an armed time, in the lists' own form.
std::optional<TimeOfDaySelection> selectionOfArmedTime(const QString& time);

} // namespace vellori
