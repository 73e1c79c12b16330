// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/AgentControl.h"

#include "base/PlatformError.h"

namespace vellori {

// Passes a window's character calls to a shared server under the client id opened here. Handles
// from Item point back to this control, so it must outlive them. Their calls go through server(),
// which throws once close() has dropped the id.
AgentControl::AgentControl(AgentServer& server, const QString& ownerWindow, QObject* parent)
    : QObject(parent), server_(server), client_(server.openClient(ownerWindow))
{
    setObjectName(QStringLiteral("Agent1"));
}

AgentControl::~AgentControl()
{
    close();
}

void AgentControl::close()
{
    // The destructor's call after an explicit close stops here.
    if (!client_)
        return;
    server_.closeClient(*client_);
    client_.reset();
}

AgentServer& AgentControl::server()
{
    // C++17 evaluates `server()` before the call's arguments, so this throw comes before a caller
    // dereferences an empty `client_`.
    if (!client_)
        throw PlatformError("The character control of a closed window was used");
    return server_;
}

void AgentCharacters::Load(const QString& id, const QString& file)
{
    control_.server().load(*control_.client_, id, file);
}

AgentCharacter AgentCharacters::Item(const QString& id)
{
    // Nothing is returned: if the server throws here, no handle is made.
    control_.server().item(*control_.client_, id);
    return AgentCharacter(control_, id);
}

void AgentCharacters::Unload(const QString& id)
{
    control_.server().unload(*control_.client_, id);
}

void AgentCharacter::MoveTo(int x, int y, std::optional<int> speed)
{
    control_->server().moveTo(*control_->client_, id_, x, y, speed);
}

void AgentCharacter::Show(ShowArgument argument)
{
    control_->server().show(*control_->client_, id_, argument);
}

void AgentCharacter::Play(const QString& animation)
{
    control_->server().play(*control_->client_, id_, animation);
}

void AgentCharacter::Speak(const QString& text)
{
    control_->server().speak(*control_->client_, id_, text);
}

void AgentCharacter::Speak(const std::function<QString()>& words)
{
    // Handed over uncalled; the server picks the moment.
    control_->server().speakWhenReached(*control_->client_, id_, words);
}

} // namespace vellori
