// SPDX-License-Identifier: GPL-3.0-or-later
// Desktop notifications over a private session bus: what a notification service receives,
// and a desktop without one (or without any bus), where nothing waits and nothing breaks.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTest>
#include <QVariantMap>
#include <gtest/gtest.h>

#include "PrivateSessionBus.h"
#include "WarningLog.h"
#include "app/FreedesktopNotifications.h"

namespace vellori::testing {
namespace {

// A notification service as a desktop runs one, reduced to what it was asked to show.
class StandInNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString appName;
        QString icon;
        QString summary;
        QString body;
        QVariantMap hints;
    };
    QStringList capabilities{QStringLiteral("body")};
    std::vector<Shown> shown;

public slots:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString& appName, uint, const QString& appIcon, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap& hints, int)
    {
        shown.push_back({appName, appIcon, summary, body, hints});
        return uint(shown.size());
    }
    void CloseNotification(uint) {}
};

class NotificationsOnAPrivateBus : public OnAPrivateSessionBus {
protected:
    bool offerService()
    {
        QDBusConnection connection = bus.connect(QStringLiteral("stand-in"));
        return connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                         QDBusConnection::ExportAllSlots)
            && connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    StandInNotificationService service;
};

struct BodyCase {
    const char* name;
    QStringList capabilities;
    QString typed;
    QString received;
};

class NotificationBody : public NotificationsOnAPrivateBus, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(NotificationBody, ReachesTheServiceWithTheBoxWordsShownAsTyped)
{
    service.capabilities = GetParam().capabilities;
    ASSERT_TRUE(offerService());
    FreedesktopNotifications notifications(bus.connect(QStringLiteral("program")));
    notifications.notify(QStringLiteral("VLR Reminder Service"), GetParam().typed);
    // The service answers from this very thread: a call that waited for it would wait in vain.
    EXPECT_TRUE(service.shown.empty());
    QTRY_COMPARE_WITH_TIMEOUT(service.shown.size(), size_t(1), 5000);
    const StandInNotificationService::Shown& shown = service.shown.front();
    EXPECT_EQ(shown.appName, QStringLiteral("Vellori"));
    EXPECT_EQ(shown.icon, QStringLiteral("vellori"));
    EXPECT_EQ(shown.summary, QStringLiteral("VLR Reminder Service"));
    EXPECT_EQ(shown.body, GetParam().received);
    EXPECT_EQ(shown.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("org.vellori.Vellori"));
}

INSTANTIATE_TEST_SUITE_P(
    Servers, NotificationBody,
    ::testing::Values(
        BodyCase{"plain_text", {"body"}, "Tea & <b>cake</b>!", "Tea & <b>cake</b>!"},
        BodyCase{"markup_escaped", {"body", "body-markup"}, "Tea & <b>cake</b>!", "Tea &amp; &lt;b&gt;cake&lt;/b&gt;!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotificationsOnAPrivateBus, SeveralInARowAllArriveInOrder)
{
    ASSERT_TRUE(offerService());
    FreedesktopNotifications notifications(bus.connect(QStringLiteral("program")));
    notifications.notify(QStringLiteral("VLR Alarm Triggered...."), QStringLiteral("Alarm Ringing !!!"));
    notifications.notify(QStringLiteral("VLR Reminder Service"), QStringLiteral("Dentist!"));
    QTRY_COMPARE_WITH_TIMEOUT(service.shown.size(), size_t(2), 5000);
    EXPECT_EQ(service.shown[0].body, QStringLiteral("Alarm Ringing !!!"));
    EXPECT_EQ(service.shown[1].body, QStringLiteral("Dentist!"));
    notifications.notify(QStringLiteral("VLR Reminder Service"), QStringLiteral("Lunch!"));
    QTRY_COMPARE_WITH_TIMEOUT(service.shown.size(), size_t(3), 5000);
}

TEST_F(NotificationsOnAPrivateBus, NoServiceIsSaidOnceAndAServiceStartedLaterIsUsed)
{
    WarningLog warnings;
    FreedesktopNotifications notifications(bus.connect(QStringLiteral("program")));
    for (int ring = 0; ring < 3; ++ring)
        notifications.notify(QStringLiteral("VLR Alarm Triggered...."), QStringLiteral("Alarm Ringing !!!"));
    QTRY_COMPARE_WITH_TIMEOUT(warnings.lines.size(), 1, 5000);
    EXPECT_TRUE(warnings.lines[0].contains(QStringLiteral("Desktop notifications")));
    notifications.notify(QStringLiteral("VLR Alarm Triggered...."), QStringLiteral("Alarm Ringing !!!"));
    QTest::qWait(300);
    EXPECT_EQ(warnings.lines.size(), 1);

    ASSERT_TRUE(offerService());
    notifications.notify(QStringLiteral("VLR Reminder Service"), QStringLiteral("Dentist!"));
    QTRY_COMPARE_WITH_TIMEOUT(service.shown.size(), size_t(1), 5000);
    EXPECT_EQ(service.shown[0].body, QStringLiteral("Dentist!"));
}

// A notification daemon installed for the desktop puts its service file where every session
// bus finds it; the tests' bus must not start it, or it answers in the stand-in's place.
TEST(PrivateSessionBusOfTheTests, StartsNoServiceInstalledOnTheMachine)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("dbus-1/services")));
    QFile service(data.filePath(QStringLiteral("dbus-1/services/org.freedesktop.Notifications.service")));
    ASSERT_TRUE(service.open(QIODevice::WriteOnly));
    service.write("[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=/bin/true\n");
    service.close();
    const QByteArray kept = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    PrivateSessionBus bus;
    kept.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", kept);
    if (!bus.isRunning())
        GTEST_SKIP() << "dbus-run-session cannot start a session bus here";
    const QDBusReply<QStringList> activatable
        = bus.connect(QStringLiteral("probe")).interface()->activatableServiceNames();
    ASSERT_TRUE(activatable.isValid());
    EXPECT_FALSE(activatable.value().contains(QStringLiteral("org.freedesktop.Notifications")));
}

TEST(NotificationsWithoutABus, AreDroppedWithOneLine)
{
    WarningLog warnings;
    FreedesktopNotifications notifications(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/vellori-bus"), QStringLiteral("none")));
    notifications.notify(QStringLiteral("VLR Alarm Triggered...."), QStringLiteral("Alarm Ringing !!!"));
    notifications.notify(QStringLiteral("VLR Reminder Service"), QStringLiteral("Dentist!"));
    EXPECT_EQ(warnings.lines.size(), 1);
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

} // namespace
} // namespace vellori::testing

#include "desktop_notifications_test.moc"
