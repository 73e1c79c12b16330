#pragma once
// A window's attachment to "Merlin" through its own Agent control: attach, play, speak,
// move and release. Requests are fire and forget.

#include <optional>
#include <QPoint>

#include "character/AgentControl.h"

namespace vellori {

// Where a window puts the character when it attaches.
struct Placement {
    std::optional<QPoint> moveTo;   // no move when empty
    std::optional<int> speed;       // omitted when empty
    ShowArgument show = ShowArgument::Omitted;
};

namespace placements {
inline const Placement Intro{QPoint(465, 175), std::nullopt};
inline const Placement Main{QPoint(55, 175), std::nullopt};
inline const Placement Alarm{std::nullopt, std::nullopt};
inline const Placement Main_alrm{QPoint(55, 175), 200};
inline const Placement Remind{QPoint(55, 175), 200};
inline const Placement Media{QPoint(55, 175), 250, ShowArgument::EmptyVariant};
inline const Placement Agnt_test{QPoint(55, 175), 250};
inline const Placement Note{QPoint(55, 175), 250};
inline const Placement Helper{QPoint(55, 175), 250};
} // namespace placements

class CharacterLink {
public:
    explicit CharacterLink(AgentControl& agent) : agent_(agent) {}

    void attach(const Placement& placement);
    void play(const QString& animation);
    void speak(const QString& text);
    void move(int x, int y);
    void release();

private:
    AgentCharacter& character();

    AgentControl& agent_;
    std::optional<AgentCharacter> character_;
};

} // namespace vellori
