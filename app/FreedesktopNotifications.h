// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Desktop notifications through the org.freedesktop.Notifications service on the session
// bus. Every call is asynchronous: a missing bus or service, or one that never answers,
// never holds up the program; the first failure is written once to standard error.

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <vector>

#include "app/DesktopNotifications.h"

namespace vellori {

class FreedesktopNotifications final : public QObject, public DesktopNotifications {
    Q_OBJECT
public:
    explicit FreedesktopNotifications(const QDBusConnection& bus);

    void notify(const QString& summary, const QString& body) override;

private:
    // Whether the server reads the body as markup is known only once it has said so.
    enum class Markup { Unasked, Asking, Read, Plain };
    struct Notification {
        QString summary;
        QString body;
    };

    void askCapabilities();
    void send(const Notification& notification);
    void reportFailure(const QString& reason);

    QDBusConnection bus_;
    Markup markup_ = Markup::Unasked;
    std::vector<Notification> waiting_;
    bool failureReported_ = false;
};

} // namespace vellori
