// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateSessionBus.h"

#include <csignal>

namespace vellori::testing {

PrivateSessionBus::PrivateSessionBus()
{
    // The session lasts as long as its one command; that command names itself and the bus.
    session_.start(QStringLiteral("dbus-run-session"),
                   {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("echo \"$$ $DBUS_SESSION_BUS_ADDRESS\"; exec sleep 600")});
    if (!session_.waitForStarted(3000))
        return;
    while (!session_.canReadLine() && session_.waitForReadyRead(5000)) {
    }
    const QStringList line = QString::fromUtf8(session_.readLine()).trimmed().split(u' ');
    if (line.size() != 2 || line[1].isEmpty())
        return;
    holderPid_ = line[0].toLongLong();
    address_ = line[1];
}

PrivateSessionBus::~PrivateSessionBus()
{
    for (const QString& name : connections_)
        QDBusConnection::disconnectFromBus(name);
    // The holder's end ends the session and its bus.
    if (holderPid_ > 0)
        ::kill(pid_t(holderPid_), SIGTERM);
    if (!session_.waitForFinished(3000))
        session_.kill();
    session_.waitForFinished(1000);
}

QDBusConnection PrivateSessionBus::connect(const QString& name) const
{
    connections_.append(name);
    return QDBusConnection::connectToBus(address_, name);
}

} // namespace vellori::testing
