// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A session bus of the test's own, started with dbus-run-session and ended with the test,
// so no notification reaches the desktop of whoever runs the tests. It starts no service
// on demand: a notification daemon installed on the machine must not answer in the
// tests' place.

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vellori::testing {

class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();

    bool isRunning() const { return !address_.isEmpty(); }
    // For clients in other processes: their DBUS_SESSION_BUS_ADDRESS.
    const QString& address() const { return address_; }
    // A connection of its own under `name`: one for the program, one for a stand-in service.
    QDBusConnection connect(const QString& name) const;

private:
    QTemporaryDir configFolder_;
    QProcess session_;
    QString address_;
    mutable QStringList connections_;
    qint64 holderPid_ = 0;  // the process that keeps the session open
};

// Tests on a session bus of their own; skipped where none can start.
class OnAPrivateSessionBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.isRunning())
            GTEST_SKIP() << "dbus-run-session cannot start a session bus here";
    }
    PrivateSessionBus bus;
};

} // namespace vellori::testing
