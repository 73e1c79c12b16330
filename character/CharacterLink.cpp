// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/CharacterLink.h"

#include "base/PlatformError.h"

namespace vellori {

void CharacterLink::attach(const Placement& placement)
{
    agent_.Characters().Load(linked_.id, linked_.file);
    character_ = agent_.Characters().Item(linked_.id);
    if (placement.moveTo)
        character_->MoveTo(placement.moveTo->x(), placement.moveTo->y(), placement.speed);
    character_->Show(placement.show);
}

void CharacterLink::play(const QString& animation)
{
    character().Play(animation);
}

void CharacterLink::speak(const QString& text)
{
    character().Speak(text);
}

void CharacterLink::speak(const std::function<QString()>& words)
{
    character().Speak(words);
}

void CharacterLink::move(int x, int y)
{
    character().MoveTo(x, y);
}

void CharacterLink::release()
{
    agent_.Characters().Unload(linked_.id);
}

AgentCharacter& CharacterLink::character()
{
    if (!character_)
        throw PlatformError("Object variable not set: the character was never attached");
    return *character_;
}

} // namespace vellori
