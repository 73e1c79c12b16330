// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/CharacterLink.h"

#include <utility>

namespace vellori {

// Carries a window's wishes to the character service as calls made with the window's own client
// id. open() obtains that id, attach() loads the character under it and brings him on, and the
// other requests reuse the same id until close() gives it back.
void CharacterLink::open(const QString& ownerWindow)
{
    close();
    client_ = server_.openClient(ownerWindow);
}

void CharacterLink::close()
{
    // The id is replaced by noClient before the service is called, so closing twice, as close()
    // followed by the destructor does, never passes the same id again.
    server_.closeClient(std::exchange(client_, noClient));
}

void CharacterLink::attach(const Placement& placement)
{
    // Loading comes first because the engine refuses the other calls for a character this client
    // does not hold.
    server_.load(client_, linked_.id, linked_.file);
    server_.item(client_, linked_.id);
    if (placement.moveTo)
        server_.moveTo(client_, linked_.id, placement.moveTo->x(), placement.moveTo->y(), placement.speed);
    server_.show(client_, linked_.id, placement.show);
}

void CharacterLink::play(const QString& animation)
{
    server_.play(client_, linked_.id, animation);
}

void CharacterLink::speak(const QString& text)
{
    server_.speak(client_, linked_.id, text);
}

void CharacterLink::speak(const std::function<QString()>& words)
{
    server_.speakWhenReached(client_, linked_.id, words);
}

void CharacterLink::move(int x, int y)
{
    server_.moveTo(client_, linked_.id, x, y, std::nullopt);
}

void CharacterLink::release()
{
    server_.unload(client_, linked_.id);
}

} // namespace vellori
