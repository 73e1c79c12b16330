// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A character service that performs nothing and logs every call as one line, in order,
// so window tests can assert exact request sequences.

#include <map>
#include <QSet>
#include <QString>
#include <QStringList>

#include "character/AgentServer.h"

namespace vellori::testing {

class RecordingAgentServer final : public AgentServer {
public:
    AgentClientId openClient(const QString& ownerWindow) override;
    void closeClient(AgentClientId client) override;
    void load(AgentClientId client, const QString& characterId, const QString& file) override;
    void item(AgentClientId client, const QString& characterId) override;
    void unload(AgentClientId client, const QString& characterId) override;
    void moveTo(AgentClientId client, const QString& characterId, int x, int y, std::optional<int> speedMs) override;
    void show(AgentClientId client, const QString& characterId, ShowArgument argument) override;
    void play(AgentClientId client, const QString& characterId, const QString& animation) override;
    void speak(AgentClientId client, const QString& characterId, const QString& text) override;

    // Lines of every window, each prefixed with its window ("Main: Speak Hi! I am Merlin.").
    QStringList log() const { return log_; }
    // Lines of one window, without the prefix.
    QStringList linesOf(const QString& window) const;
    void clear() { log_.clear(); }
    // Windows whose control still holds the character.
    QStringList holders() const;

    // The next load fails as a missing character file would.
    void failNextLoad(const QString& message) { failure_ = message; }

private:
    void record(AgentClientId client, const QString& line);

    std::map<AgentClientId, QString> owners_;
    QSet<AgentClientId> holding_;
    QStringList log_;
    AgentClientId next_ = 1;
    QString failure_;
};

} // namespace vellori::testing
