// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FreedesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace vellori {

namespace {

// Sends notifications over D-Bus and follows one ring, a notification that stays until it is
// answered or ended. The first notification waits in a queue while the server is asked for its
// capabilities, which decide whether the body is escaped and whether a ring offers buttons; once
// they are known, notifications go straight out. A ring moves from None to Sending to Shown, as
// its id is known only from the server's reply. Replies and signals arrive later, so the ring's
// handlers check ring_ before they act.
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
// A server that has not answered by then is taken as absent.
constexpr int answerTimeoutMs = 5000;

QDBusMessage call(const QString& method)
{
    return QDBusMessage::createMethodCall(service, path, interface, method);
}

} // namespace

FreedesktopNotifications::FreedesktopNotifications(const QDBusConnection& bus)
    : bus_(bus)
{
}

void FreedesktopNotifications::notify(const QString& summary, const QString& body)
{
    enqueue({summary, body});
}

void FreedesktopNotifications::notifyRing(const QString& summary, const QString& body,
                                          std::function<void(RingAnswer)> answered)
{
    // An earlier ring ends first, its callback dropped unanswered; called any later, this would
    // wipe the new ring's state and callback.
    endRing();
    ring_ = Ring::Sending;
    ringAnswered_ = std::move(answered);
    enqueue({summary, body, true});
}

void FreedesktopNotifications::endRing()
{
    ringAnswered_ = nullptr;
    // ring_ is None before the close request goes out, so the server's closing signal for it is
    // ignored. With id 7 shown, ringId_ returns to 0 and CloseNotification is sent for 7.
    const Ring ring = std::exchange(ring_, Ring::None);
    switch (ring) {
    case Ring::None:
    case Ring::Sending:  // its id, once known, finds no ring to belong to and is closed then
        return;
    case Ring::Shown:
        closeNotification(std::exchange(ringId_, 0));
        return;
    }
}

void FreedesktopNotifications::enqueue(const Notification& notification)
{
    if (!bus_.isConnected()) {
        reportFailure(QStringLiteral("there is no session bus"));
        return;
    }
    switch (markup_) {
    case Markup::Unasked:
        waiting_.push_back(notification);
        askCapabilities();
        return;
    case Markup::Asking:
        waiting_.push_back(notification);
        return;
    case Markup::Read:
    case Markup::Plain:
        send(notification);
        return;
    }
}

void FreedesktopNotifications::askCapabilities()
{
    // Set before the call, so notifications arriving until the reply join the queue without asking
    // again.
    markup_ = Markup::Asking;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call(QStringLiteral("GetCapabilities")), answerTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QStringList> reply = *watcher;
        if (reply.isError()) {
            // Ask again next time: a notification service may start later in the session.
            markup_ = Markup::Unasked;
            waiting_.clear();
            reportFailure(reply.error().message());
            return;
        }
        // Both answers are stored before the queue is sent, because send() reads them.
        markup_ = reply.value().contains(QStringLiteral("body-markup")) ? Markup::Read : Markup::Plain;
        actions_ = reply.value().contains(QStringLiteral("actions"));
        const std::vector<Notification> waiting = std::exchange(waiting_, {});
        for (const Notification& notification : waiting)
            send(notification);
    });
}

void FreedesktopNotifications::send(const Notification& notification)
{
    QDBusMessage message = call(QStringLiteral("Notify"));
    // Typed text is shown as typed, never read as markup.
    const QString body = markup_ == Markup::Read ? notification.body.toHtmlEscaped() : notification.body;
    QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("org.vellori.Vellori")}};
    QStringList actions;
    int expireMs = -1;
    if (notification.ring) {
        // Like a clock's alarm: it stays until the ring ends, above do-not-disturb.
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(2)));
        hints.insert(QStringLiteral("resident"), true);
        hints.insert(QStringLiteral("category"), QStringLiteral("alarm"));
        // Zero keeps the notification from expiring, while -1 leaves the time to the server.
        expireMs = 0;
        // Keys and labels alternate; the server sends back the key, so "stop" and "snooze" must
        // match onActionInvoked().
        if (actions_)
            actions = {QStringLiteral("stop"), QStringLiteral("Stop"), QStringLiteral("snooze"),
                       QStringLiteral("Snooze 5 minutes")};
        // Subscribed before Notify is sent, so an early click on the ring is not missed.
        listen();
    }
    // Argument order and types make up the signature Notify expects: uint(0), which replaces no
    // earlier notification, must stay unsigned.
    message << QStringLiteral("Vellori") << uint(0) << QStringLiteral("vellori") << notification.summary << body
            << actions << hints << expireMs;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, answerTimeoutMs), this);
    // Copied because the referenced notification may be gone by the time the reply arrives.
    const bool ring = notification.ring;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, ring] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError()) {
            reportFailure(reply.error().message());
            return;
        }
        if (!ring)
            return;
        switch (ring_) {
        case Ring::Sending:
            ring_ = Ring::Shown;
            ringId_ = reply.value();
            return;
        case Ring::None:
        case Ring::Shown:
            // The ring ended (or another began) before the server answered.
            closeNotification(reply.value());
            return;
        }
    });
}

void FreedesktopNotifications::listen()
{
    if (std::exchange(listening_, true))
        return;
    // Signals from whichever connection owns the service, so no owner look-up waits here.
    bus_.connect(QString(), path, interface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
    bus_.connect(QString(), path, interface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onNotificationClosed(uint, uint)));
}

void FreedesktopNotifications::onActionInvoked(uint id, const QString& action)
{
    // The signals also cover other programs' notifications, so only the shown ring's id counts.
    if (ring_ != Ring::Shown || id != ringId_)
        return;
    if (action == QLatin1String("stop"))
        answerRing(RingAnswer::Stop);
    else if (action == QLatin1String("snooze"))
        answerRing(RingAnswer::Snooze);
}

void FreedesktopNotifications::onNotificationClosed(uint id, uint reason)
{
    if (ring_ != Ring::Shown || id != ringId_)
        return;
    // Cleared before the callback runs: an endRing() from inside it then finds no ring and sends
    // no needless close. Reason 2 answers Dismissed; another reason leaves ringAnswered_ set until
    // endRing() drops it.
    ring_ = Ring::None;
    ringId_ = 0;
    // Dismissed by the user: the ring stops as with Stop. Closed otherwise (expired, closed
    // by the server): the box still rings and ends the ring.
    constexpr uint dismissedByUser = 2;
    if (reason == dismissedByUser && ringAnswered_)
        std::exchange(ringAnswered_, nullptr)(RingAnswer::Dismissed);
}

void FreedesktopNotifications::answerRing(RingAnswer answer)
{
    // The callback is moved out before it is called, so an endRing() from inside it cannot destroy
    // the function while it runs.
    if (ringAnswered_)
        std::exchange(ringAnswered_, nullptr)(answer);
    // A resident notification stays open after a click, so it is closed here; if the callback
    // already ended the ring, this does nothing.
    endRing();
}

void FreedesktopNotifications::closeNotification(uint id)
{
    QDBusMessage message = call(QStringLiteral("CloseNotification"));
    message << id;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, answerTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher, &QObject::deleteLater);
}

void FreedesktopNotifications::reportFailure(const QString& reason)
{
    if (failureReported_)
        return;
    // One flag covers a missing bus, the capabilities request and Notify, so later failures of
    // either kind stay silent.
    failureReported_ = true;
    qWarning("Desktop notifications are not shown: %s", qUtf8Printable(reason));
}

} // namespace vellori
