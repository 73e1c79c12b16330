// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps the armed alarm and reminder across a crash, a kill and the end of the session: it
// saves them whenever they change, lets the user's own actions discard them, and restores
// them at the next start, after Merlin's greeting.

#include <QObject>
#include <QString>

#include "state/StateStore.h"

namespace vellori {

class CharacterLink;
class Forms;

class StateKeeper : public QObject {
    Q_OBJECT
public:
    StateKeeper(Forms& forms, StateStore& store);

    // The session is ending, which is no choice of the user's: windows closed from now on
    // leave what they hold for the next start.
    void holdForSessionEnd() { holding_ = true; }

private:
    void restore();
    void restoreItems(const KeptState& kept);
    void followAlarm();
    void followReminder();
    void setAlarm(const QString& time);
    void setReminder(const QString& time);
    void setEvent(const QString& event);
    void save();
    // The main window in use, or none before the splash has handed over.
    CharacterLink* voice();

    Forms& forms_;
    StateStore& store_;
    KeptState state_;
    bool restoreDone_ = false;
    bool holding_ = false;
    bool saveFailing_ = false;
};

} // namespace vellori
