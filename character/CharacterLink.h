// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window's attachment to its character: the window's own client of the character
// service (its Agent control, opened as the window loads and closed as it unloads) and
// the requests made through it: attach, play, speak, move and release. Requests are fire
// and forget. The service checks each one, so a link that was never attached, has
// released the character or whose window is gone is refused there, and only there.

#include <functional>
#include <optional>
#include <QPoint>
#include <QString>

#include "character/AgentServer.h"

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
    CharacterLink(AgentServer& server, LinkedCharacter linked) : server_(server), linked_(std::move(linked)) {}
    ~CharacterLink() { close(); }
    CharacterLink(const CharacterLink&) = delete;
    CharacterLink& operator=(const CharacterLink&) = delete;

    // The window loads: it gets a control of its own, which holds no character yet.
    void open(const QString& ownerWindow);
    // The window is going: its pending requests are dropped and its character released.
    void close();

    void attach(const Placement& placement);
    void play(const QString& animation);
    void speak(const QString& text);
    // Words made when he comes to say them: what he reads is as fresh as his voice.
    void speak(const std::function<QString()>& words);
    void move(int x, int y);
    void release();

private:
    AgentServer& server_;
    LinkedCharacter linked_;
    AgentClientId client_ = noClient;
};

} // namespace vellori
