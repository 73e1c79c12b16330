// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The alarm and reminder watch of Main_alrm, the ring that sounds the alarm, and the peek
// button that shows the armed alarm time.

#include <functional>

#include "time/ArmedTime.h"

namespace vellori {

class Forms;

class Watch {
public:
    explicit Watch(Forms& forms) : forms_(forms) {}

    // Each change of Main_alrm's clock text.
    void Label7_Change();
    // The ring, 1500 ms after the alarm came round.
    void Timer2_Timer();
    void Command3_MouseDown();
    void Label8_MouseUp();
    // After a restart: each armed time counts as compared when it was set, so one that
    // came round while the program was down rings at the next change. Invalid: untouched.
    void resumeFrom(const QDateTime& alarmArmedAt, const QDateTime& reminderArmedAt);

private:
    void announceAlarm(const QString& alarmText, const QString& shownTime);
    void announceReminder(const QString& reminderText);
    // Opens a box once the running tick has returned; `afterDismissed` follows its OK.
    void showAfterTick(const QString& text, const QString& title, std::function<void()> afterDismissed);

    Forms& forms_;
    ArmedTimeTracker alarmTime_;
    ArmedTimeTracker reminderTime_;
};

// Where the alarm sound lies among the program's data files (where it is missing, the
// bell reports so and rings a tone).
QString alarmSoundPath();

} // namespace vellori
