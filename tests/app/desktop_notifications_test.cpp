// SPDX-License-Identifier: GPL-3.0-or-later
// Desktop notifications over a private session bus: what a notification service receives,
// and a desktop without one (or without any bus), where nothing waits and nothing breaks.

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QElapsedTimer>
#include <QTest>
#include <QVariantMap>
#include <gtest/gtest.h>

#include "PrivateSessionBus.h"
#include "WarningLog.h"
#include "app/FreedesktopNotifications.h"
#include "app/MessageBoxes.h"

namespace vellori::testing {
namespace {

// A notification service as a desktop runs one, reduced to what it was asked to show.
class StandInNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One Notify call as it arrived. The -1 differs from the 0 a ring is expected to send, so a
    // value never filled in cannot pass for it.
    struct Shown {
        QString appName;
        QString icon;
        QString summary;
        QString body;
        QVariantMap hints;
        QStringList actions;
        int expireMs = -1;
    };
    // What the server claims to support. A test that needs actions or markup sets this before its
    // first notification goes out.
    QStringList capabilities{QStringLiteral("body")};
    std::vector<Shown> shown;
    // Ids the program asked to close, in order of arrival. Clicks sent by a test add nothing here.
    std::vector<uint> closed;

    // What a user's click on an action or on the close button sends from the server.
    void emitSignal(const QDBusConnection& connection, const QString& name, const QVariantList& arguments)
    {
        // The connection should be the one that owns the service name: a receiver that matches
        // signals by their sender would not get them from another.
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"), name);
        signal.setArguments(arguments);
        connection.send(signal);
    }

public slots:
    // The slot names are the method names on the bus, since offerService exports the slots as they
    // are. Renaming one breaks the calls to it.
    QStringList GetCapabilities() { return capabilities; }
    // The unnamed number is the id of a notification to replace. It is ignored here, so each call
    // counts as a new notification.
    uint Notify(const QString& appName, uint, const QString& appIcon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int expireMs)
    {
        shown.push_back({appName, appIcon, summary, body, hints, actions, expireMs});
        // The id is the count so far: the first notification gets 1, the second 2. Tests rely on
        // this when they send clicks for id 1, and it avoids 0, which is no valid id.
        return uint(shown.size());
    }
    void CloseNotification(uint id) { closed.push_back(id); }
};

// Leaves the service off the bus until a test calls offerService, so that a desktop without one
// can be tested with the same fixture.
class NotificationsOnAPrivateBus : public OnAPrivateSessionBus {
protected:
    bool offerService()
    {
        QDBusConnection connection = bus.connect(QStringLiteral("stand-in"));
        // The object is registered before the name, so whoever finds the name on the bus also
        // finds something behind it.
        return connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                         QDBusConnection::ExportAllSlots)
            && connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    StandInNotificationService service;
};

// The ring's notification as a clock's alarm has it, answered through the server's own
// signals as a user's click sends them.
class RingNotification : public NotificationsOnAPrivateBus {
protected:
    void SetUp() override
    {
        NotificationsOnAPrivateBus::SetUp();
        // A skip in the base's SetUp returns only from that function. Without this check the
        // set-up would go on and fail where it should be skipped.
        if (IsSkipped())
            return;
        service.capabilities = {QStringLiteral("body"), QStringLiteral("actions")};
        ASSERT_TRUE(offerService());
    }
    // Starts the ring's notification and waits until the service has it. The wait runs the event
    // loop, which the service needs because it answers from this same thread. It expects exactly
    // one notification, so it must be the first of a test.
    void ring()
    {
        notifications.notifyRing(QStringLiteral("VLR Alarm Triggered...."), QStringLiteral("Alarm Ringing !!!"),
                                 [this](RingAnswer answer) { answers.push_back(answer); });
        QTRY_COMPARE_WITH_TIMEOUT(service.shown.size(), size_t(1), 5000);
    }
    void userSends(const QString& name, const QVariantList& arguments)
    {
        service.emitSignal(bus.connect(QStringLiteral("stand-in")), name, arguments);
    }

    FreedesktopNotifications notifications{bus.connect(QStringLiteral("program"))};
    std::vector<RingAnswer> answers;
};

TEST_F(RingNotification, IsResidentAndCriticalWithStopAndSnooze)
{
    ring();
    const StandInNotificationService::Shown& shown = service.shown.front();
    EXPECT_EQ(shown.hints.value(QStringLiteral("urgency")).value<uchar>(), 2);
    // The value read above would also convert from an int, so the type is checked by itself: the
    // notification standard wants the urgency as a byte.
    EXPECT_EQ(shown.hints.value(QStringLiteral("urgency")).metaType(), QMetaType::fromType<uchar>());
    EXPECT_TRUE(shown.hints.value(QStringLiteral("resident")).toBool());
    // Zero means that the notification does not expire by itself.
    EXPECT_EQ(shown.expireMs, 0);
    // Keys and labels alternate. The key, not the label, comes back in ActionInvoked.
    EXPECT_EQ(shown.actions, (QStringList{"stop", "Stop", "snooze", "Snooze 5 minutes"}));
}

// One thing a user can do to the notification: the signal the server sends for it and the answer
// the program must make of it.
struct UserAnswer {
    const char* name;
    QString signal;
    QVariantList arguments;  // after the notification's id
    RingAnswer answer;
};

// The fixture is already a test class, so only the parameter interface is added. TestWithParam
// would bring in a second test base.
class RingAnswers : public RingNotification, public ::testing::WithParamInterface<UserAnswer> {};

TEST_P(RingAnswers, ReachTheProgramOnceAndEndTheNotification)
{
    ring();
    const uint id = 1;
    userSends(GetParam().signal, QVariantList{id} + GetParam().arguments);
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), size_t(1), 5000);
    EXPECT_EQ(answers.front(), GetParam().answer);
    // A second click, or another notification's, is no answer.
    userSends(GetParam().signal, QVariantList{id} + GetParam().arguments);
    // No notification has the id 7, so this stop must not count as an answer to the ring.
    userSends(QStringLiteral("ActionInvoked"), {uint(7), QStringLiteral("stop")});
    // That nothing happens cannot be waited for. Waiting for another notification instead runs the
    // event loop, which gives the stray signals time to arrive before the answers are counted.
    notifications.notify(QStringLiteral("VLR Reminder Service"), QStringLiteral("Dentist!"));
    QTRY_COMPARE_WITH_TIMEOUT(service.shown.size(), size_t(2), 5000);
    EXPECT_EQ(answers.size(), 1u);
    notifications.endRing();
    // A dismissed notification is already gone from the server, so no close call is waited for in
    // that case.
    if (GetParam().answer != RingAnswer::Dismissed)
        QTRY_COMPARE_WITH_TIMEOUT(service.closed, std::vector<uint>{id}, 5000);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, RingAnswers,
    ::testing::Values(UserAnswer{"stop", "ActionInvoked", {QStringLiteral("stop")}, RingAnswer::Stop},
                      UserAnswer{"snooze", "ActionInvoked", {QStringLiteral("snooze")}, RingAnswer::Snooze},
                      UserAnswer{"dismissed", "NotificationClosed", {uint(2)}, RingAnswer::Dismissed}),
    [](const auto& info) { return std::string(info.param.name); });

// The ring ends from the program's side here: the notification is closed, and a click that still
// comes in afterwards must not reach the callback.
TEST_F(RingNotification, EndsWithTheRingAndAnswersNoMore)
{
    ring();
    notifications.endRing();
    QTRY_COMPARE_WITH_TIMEOUT(service.closed, std::vector<uint>{1}, 5000);
    userSends(QStringLiteral("ActionInvoked"), {uint(1), QStringLiteral("stop")});
    notifications.notify(QStringLiteral("VLR Reminder Service"), QStringLiteral("Dentist!"));
    QTRY_COMPARE_WITH_TIMEOUT(service.shown.size(), size_t(2), 5000);
    EXPECT_TRUE(answers.empty());
}

// A server that does not list actions gets no buttons, but the notification still stays as a
// resident one.
TEST_F(RingNotification, WithoutActionsItIsOnlyShown)
{
    service.capabilities = {QStringLiteral("body")};
    ring();
    EXPECT_TRUE(service.shown.front().actions.isEmpty());
    EXPECT_TRUE(service.shown.front().hints.value(QStringLiteral("resident")).toBool());
}

// The whole answer as the ring meets it: Stop on the notification closes the real box.
TEST_F(RingNotification, StopClosesTheOpenBox)
{
    QtMessageBoxes boxes;
    // This comes before the box because show does not return while the box is open. The title
    // given to dismiss must be the one given to show, as it names the box to close.
    notifications.notifyRing(QStringLiteral("VLR Alarm Triggered...."), QStringLiteral("Alarm Ringing !!!"),
                             [&](RingAnswer) { boxes.dismiss(QStringLiteral("VLR Alarm Triggered....")); });
    QTimer click;
    click.setInterval(50);
    QObject::connect(&click, &QTimer::timeout, [&] {
        // Both are needed: before the notification arrives there is no id 1 to click on, and
        // before the box is up its dismissal would find nothing to close.
        if (!service.shown.empty() && QApplication::activeModalWidget()) {
            // Stopped first, so that only one click is sent.
            click.stop();
            userSends(QStringLiteral("ActionInvoked"), {uint(1), QStringLiteral("stop")});
        }
    });
    // Were the box left open, the test would hang: it is closed by hand after a long while.
    bool closedByHand = false;
    QTimer::singleShot(20000, [&] {
        closedByHand = true;
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    click.start();
    boxes.show(QStringLiteral("Alarm Ringing !!!"), QStringLiteral("VLR Alarm Triggered...."));
    // The box ends in either case, so this flag tells whether the click closed it or the long wait
    // did.
    EXPECT_FALSE(closedByHand);
}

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
    // Built after the capabilities are set and the service is on the bus, so it meets the server
    // as the case describes it.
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

// The same typed text goes to both servers. One that reads markup would turn <b> into bold type,
// so it must receive &lt;b&gt; to show what was typed; one without markup would show the escapes
// themselves, so it gets the text untouched.
INSTANTIATE_TEST_SUITE_P(
    Servers, NotificationBody,
    ::testing::Values(
        BodyCase{"plain_text", {"body"}, "Tea & <b>cake</b>!", "Tea & <b>cake</b>!"},
        BodyCase{"markup_escaped", {"body", "body-markup"}, "Tea & <b>cake</b>!", "Tea &amp; &lt;b&gt;cake&lt;/b&gt;!"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first two are sent before the event loop runs, so no reply to the first can have come when
// the second is sent. The third goes out once both have arrived.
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
    // Three notifications without a service must leave one warning between them, not three.
    for (int ring = 0; ring < 3; ++ring)
        notifications.notify(QStringLiteral("VLR Alarm Triggered...."), QStringLiteral("Alarm Ringing !!!"));
    QTRY_COMPARE_WITH_TIMEOUT(warnings.lines.size(), 1, 5000);
    EXPECT_TRUE(warnings.lines[0].contains(QStringLiteral("Desktop notifications")));
    notifications.notify(QStringLiteral("VLR Alarm Triggered...."), QStringLiteral("Alarm Ringing !!!"));
    // A second warning would come late if at all, so the loop runs for a while before the count is
    // read again.
    QTest::qWait(300);
    EXPECT_EQ(warnings.lines.size(), 1);

    ASSERT_TRUE(offerService());
    // The same object is used as before: having failed once must not stop it from reaching a
    // service that starts later.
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
    // The form in which a session bus learns that it may start a program for a name. Were this
    // folder read, the name would be among those checked below.
    service.write("[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=/bin/true\n");
    service.close();
    const QByteArray kept = qgetenv("XDG_DATA_HOME");
    // Set only while the bus starts, since a started program takes its environment from this one.
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    PrivateSessionBus bus;
    // Restored before the skip below can leave the test. A variable that was not set is removed
    // again instead of being left empty.
    kept.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", kept);
    if (!bus.isRunning())
        GTEST_SKIP() << "dbus-run-session cannot start a session bus here";
    const QDBusReply<QStringList> activatable
        = bus.connect(QStringLiteral("probe")).interface()->activatableServiceNames();
    // A failed call would give an empty list, and the check below would pass without having shown
    // anything.
    ASSERT_TRUE(activatable.isValid());
    EXPECT_FALSE(activatable.value().contains(QStringLiteral("org.freedesktop.Notifications")));
}

TEST(NotificationsWithoutABus, AreDroppedWithOneLine)
{
    WarningLog warnings;
    // No bus listens at this address, so the connection is made but not connected.
    FreedesktopNotifications notifications(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/vellori-bus"), QStringLiteral("none")));
    notifications.notify(QStringLiteral("VLR Alarm Triggered...."), QStringLiteral("Alarm Ringing !!!"));
    notifications.notify(QStringLiteral("VLR Reminder Service"), QStringLiteral("Dentist!"));
    // The event loop has not run since the calls, so the warning has to come from within notify
    // itself.
    EXPECT_EQ(warnings.lines.size(), 1);
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

} // namespace
} // namespace vellori::testing

#include "desktop_notifications_test.moc"
