// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Desktop notifications through the org.freedesktop.Notifications service on the session
// bus. Every call is asynchronous: a missing bus or service, or one that never answers,
// never holds up the program; the first failure is written once to standard error.

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <functional>
#include <vector>

#include "app/DesktopNotifications.h"

namespace vellori {

class FreedesktopNotifications final : public QObject, public DesktopNotifications {
    Q_OBJECT
public:
    explicit FreedesktopNotifications(const QDBusConnection& bus);

    void notify(const QString& summary, const QString& body) override;
    void notifyRing(const QString& summary, const QString& body, std::function<void(RingAnswer)> answered) override;
    void endRing() override;

private slots:
    // The server's signals, which QtDBus delivers only to slots named by their signature.
    void onActionInvoked(uint id, const QString& action);
    void onNotificationClosed(uint id, uint reason);

private:
    // Whether the server reads the body as markup is known only once it has said so.
    enum class Markup { Unasked, Asking, Read, Plain };
    struct Notification {
        QString summary;
        QString body;
        bool ring = false;
    };
    // The ring's notification from the call that shows it until the ring ends.
    enum class Ring { None, Sending, Shown };

    void askCapabilities();
    void enqueue(const Notification& notification);
    void send(const Notification& notification);
    void listen();
    void answerRing(RingAnswer answer);
    void closeNotification(uint id);
    void reportFailure(const QString& reason);

    QDBusConnection bus_;
    Markup markup_ = Markup::Unasked;
    std::vector<Notification> waiting_;
    bool failureReported_ = false;
    bool actions_ = false;
    bool listening_ = false;
    Ring ring_ = Ring::None;
    uint ringId_ = 0;
    std::function<void(RingAnswer)> ringAnswered_;
};

} // namespace vellori
