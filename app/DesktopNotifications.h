// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Desktop notifications that accompany the ring and the reminder's box, for a user who is
// looking at another workspace; tests replace them with a recorder.

#include <QString>

namespace vellori {

class DesktopNotifications {
public:
    virtual ~DesktopNotifications() = default;
    // Returns at once; a desktop without notifications simply shows none.
    virtual void notify(const QString& summary, const QString& body) = 0;
};

} // namespace vellori
