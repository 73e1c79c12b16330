// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Decides whether an armed time of day came round between two readings of the clock.

#include <optional>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace vellori {

// The time of day an alarm or reminder text names ("7:05:00 PM"), or nothing when the
// text is not in the clock's H:MM:SS AM/PM form and so can never ring.
std::optional<QTime> parseArmedTime(const QString& armedText);

// True when the wall clock showed `armed` at some second after `previous` and up to
// and including `now`. Wall time is what the clock text shows, so a daylight-saving
// jump forward over the armed time still counts it, and a skipped second, a stalled
// event loop or a suspend fire late rather than never. When the wall clock went back
// (the fall-back hour, a clock set back) only `now` itself counts, so an hour shown
// twice is not swept over again. Without a previous reading only `now` counts.
bool armedTimeCameRound(QTime armed, const std::optional<QDateTime>& previous, const QDateTime& now);

// One armed item's memory of when the watch last compared it. A run that does not
// compare the item (the alarm fired at that second) leaves its span open, so the item
// comes round at the next run instead of being lost.
class ArmedTimeTracker {
public:
    // True when `armedText` equals the clock text shown now, or names a time of day that
    // came round since the last comparison; `now` starts the next span either way.
    bool cameRound(const QString& armedText, const QString& clockText, const QDateTime& now);
    // The next comparison's span starts at `moment`, as if the item had been compared then.
    void resumeFrom(const QDateTime& moment) { lastCompared_ = moment; }

private:
    std::optional<QDateTime> lastCompared_;
};

} // namespace vellori
