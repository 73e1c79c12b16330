// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingAgentServer.h"

#include "base/PlatformError.h"

namespace vellori::testing {

// Writes each character request as one text line under the window that opened the client, and
// tracks which clients hold a character. The id from openClient goes with every later request; the
// requests pass through record, which finds the owner and throws PlatformError once the client is
// closed. Because load and unload record first, a closed client never enters holding_, so holders
// finds an owner for each id.
AgentClientId RecordingAgentServer::openClient(const QString& ownerWindow)
{
    owners_[next_] = ownerWindow;
    return next_++;
}

void RecordingAgentServer::closeClient(AgentClientId client)
{
    // Both entries go together: an id left in holding_ would make owners_.at throw in holders.
    holding_.remove(client);
    owners_.erase(client);
}

void RecordingAgentServer::record(AgentClientId client, const QString& line)
{
    const auto owner = owners_.find(client);
    if (owner == owners_.end())
        throw PlatformError("The agent control is closed: " + line.toStdString());
    log_.append(owner->second + QStringLiteral(": ") + line);
}

void RecordingAgentServer::load(AgentClientId client, const QString& characterId, const QString& file)
{
    record(client, QStringLiteral("Load %1 %2").arg(characterId, file));
    // The exchange empties failure_, so one armed message fails one load. The Load line is already
    // logged by then, but the client is not added to the holders.
    if (!failure_.isEmpty()) {
        const QString message = std::exchange(failure_, QString());
        throw PlatformError(message.toStdString());
    }
    holding_.insert(client);
}

void RecordingAgentServer::item(AgentClientId client, const QString& characterId)
{
    record(client, QStringLiteral("Item %1").arg(characterId));
}

void RecordingAgentServer::unload(AgentClientId client, const QString& characterId)
{
    record(client, QStringLiteral("Unload %1").arg(characterId));
    holding_.remove(client);
}

void RecordingAgentServer::moveTo(AgentClientId client, const QString&, int x, int y, std::optional<int> speedMs)
{
    record(client, speedMs ? QStringLiteral("MoveTo %1 %2 %3").arg(x).arg(y).arg(*speedMs)
                           : QStringLiteral("MoveTo %1 %2").arg(x).arg(y));
}

void RecordingAgentServer::show(AgentClientId client, const QString&, ShowArgument argument)
{
    record(client, argument == ShowArgument::EmptyVariant ? QStringLiteral("Show Empty") : QStringLiteral("Show"));
}

void RecordingAgentServer::play(AgentClientId client, const QString&, const QString& animation)
{
    record(client, QStringLiteral("Play ") + animation);
}

void RecordingAgentServer::speak(AgentClientId client, const QString&, const QString& text)
{
    record(client, QStringLiteral("Speak ") + text);
}

QStringList RecordingAgentServer::linesOf(const QString& window) const
{
    QStringList lines;
    // The colon and space keep a window named "Main" from also matching lines of "Main2".
    const QString prefix = window + QStringLiteral(": ");
    for (const QString& line : log_) {
        if (line.startsWith(prefix))
            lines.append(line.mid(prefix.size()));
    }
    return lines;
}

QStringList RecordingAgentServer::holders() const
{
    QStringList windows;
    for (AgentClientId client : holding_)
        windows.append(owners_.at(client));
    // QSet has no stable order, so sorting lets tests compare the list directly. A window with two
    // holding clients appears twice.
    windows.sort();
    return windows;
}

} // namespace vellori::testing
