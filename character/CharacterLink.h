// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window's attachment to its character through its own Agent control: attach, play,
// speak, move and release. Requests are fire and forget.

#include <optional>
#include <utility>
#include <QPoint>

#include "character/AgentControl.h"

namespace vellori {

// Where a window puts the character when it attaches; each window keeps its own.
struct Placement {
    std::optional<QPoint> moveTo;   // no move when empty
    std::optional<int> speed;       // omitted when empty
    ShowArgument show = ShowArgument::Omitted;
};

// Which character a link attaches: the identifier it is known by and the file it is
// loaded from.
struct LinkedCharacter {
    QString id;
    QString file;
};

class CharacterLink {
public:
    CharacterLink(AgentControl& agent, LinkedCharacter linked) : agent_(agent), linked_(std::move(linked)) {}

    void attach(const Placement& placement);
    void play(const QString& animation);
    void speak(const QString& text);
    // Words made when he comes to say them: what he reads is as fresh as his voice.
    void speak(const std::function<QString()>& words);
    void move(int x, int y);
    void release();

private:
    AgentCharacter& character();

    AgentControl& agent_;
    LinkedCharacter linked_;
    std::optional<AgentCharacter> character_;
};

} // namespace vellori
