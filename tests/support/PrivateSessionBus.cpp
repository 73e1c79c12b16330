// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateSessionBus.h"

#include <csignal>
#include <QFile>

namespace vellori::testing {

namespace {

// The system's session configuration without its service folders: the desktop packages'
// services (a notification daemon's, say) are not started when a test's call names them.
constexpr char busConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

} // namespace

PrivateSessionBus::PrivateSessionBus()
{
    QFile config(configFolder_.filePath(QStringLiteral("session.conf")));
    if (!configFolder_.isValid() || !config.open(QIODevice::WriteOnly) || config.write(busConfig) < 0)
        return;
    config.close();
    // The session lasts as long as its one command; that command names itself and the bus.
    session_.start(QStringLiteral("dbus-run-session"),
                   {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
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
