// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window's Agent control (`Agent1`): its own client of the character service, with the
// `Characters` collection and the character objects that the windows call.

#include <functional>
#include <optional>
#include <QObject>
#include <QString>

#include "character/AgentServer.h"

namespace vellori {

class AgentControl;

// One loaded character as seen through one control.
class AgentCharacter {
public:
    AgentCharacter(AgentControl& control, QString id) : control_(&control), id_(std::move(id)) {}

    void MoveTo(int x, int y, std::optional<int> speed = std::nullopt);
    void Show(ShowArgument argument = ShowArgument::Omitted);
    void Play(const QString& animation);
    void Speak(const QString& text);
    // The words are made when he comes to say them (see AgentServer::speakWhenReached).
    void Speak(const std::function<QString()>& words);

private:
    AgentControl* control_;
    QString id_;
};

// The control's `Characters` collection.
class AgentCharacters {
public:
    explicit AgentCharacters(AgentControl& control) : control_(control) {}

    void Load(const QString& id, const QString& file);
    AgentCharacter Item(const QString& id);
    void Unload(const QString& id);

private:
    AgentControl& control_;
};

class AgentControl final : public QObject {
    Q_OBJECT
public:
    AgentControl(AgentServer& server, const QString& ownerWindow, QObject* parent);
    ~AgentControl() override;

    AgentCharacters Characters() { return AgentCharacters(*this); }

    // The window is going: pending requests are dropped and characters released.
    void close();

private:
    friend class AgentCharacters;
    friend class AgentCharacter;
    AgentServer& server();

    AgentServer& server_;
    std::optional<AgentClientId> client_;
};

} // namespace vellori
