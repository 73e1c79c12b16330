// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FreedesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace vellori {

namespace {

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
    if (!bus_.isConnected()) {
        reportFailure(QStringLiteral("there is no session bus"));
        return;
    }
    switch (markup_) {
    case Markup::Unasked:
        waiting_.push_back({summary, body});
        askCapabilities();
        return;
    case Markup::Asking:
        waiting_.push_back({summary, body});
        return;
    case Markup::Read:
    case Markup::Plain:
        send({summary, body});
        return;
    }
}

void FreedesktopNotifications::askCapabilities()
{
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
        markup_ = reply.value().contains(QStringLiteral("body-markup")) ? Markup::Read : Markup::Plain;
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
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("org.vellori.Vellori")}};
    message << QStringLiteral("Vellori") << uint(0) << QStringLiteral("vellori") << notification.summary << body
            << QStringList() << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, answerTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (watcher->isError())
            reportFailure(watcher->error().message());
    });
}

void FreedesktopNotifications::reportFailure(const QString& reason)
{
    if (failureReported_)
        return;
    failureReported_ = true;
    qWarning("Desktop notifications are not shown: %s", qUtf8Printable(reason));
}

} // namespace vellori
