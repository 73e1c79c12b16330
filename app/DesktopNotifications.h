// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Desktop notifications that accompany the ring and the reminder's box, for a user who is
// looking at another workspace; tests replace them with a recorder.

#include <functional>
#include <QString>

namespace vellori {

// What the user did with the ring's notification.
enum class RingAnswer { Stop, Snooze, Dismissed };

class DesktopNotifications {
public:
    virtual ~DesktopNotifications() = default;
    // Returns at once; a desktop without notifications simply shows none.
    virtual void notify(const QString& summary, const QString& body) = 0;
    // The ring's notification: it stays while the bell rings and offers to stop or snooze
    // it where the desktop shows actions. `answered` runs at most once, until endRing().
    // Without that support it is a plain notification and the box alone ends the ring.
    virtual void notifyRing(const QString& summary, const QString& body, std::function<void(RingAnswer)> answered)
    {
        (void)answered;
        notify(summary, body);
    }
    // The ring is over: its notification goes and no answer follows any more.
    virtual void endRing() {}
};

} // namespace vellori
