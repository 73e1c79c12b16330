// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The talking-character service behind every window's Agent control. The real engine and
// the tests' recorder both implement it; windows reach it only through their CharacterLink.

#include <functional>
#include <optional>
#include <QString>

namespace vellori {

// One Agent control (one window's `Agent1`) is one client of the server.
using AgentClientId = int;
// Never a client: a server refuses every request made with it.
inline constexpr AgentClientId noClient = 0;

enum class ShowArgument { Omitted, EmptyVariant };

class AgentServer {
public:
    virtual ~AgentServer() = default;

    // A window's control comes and goes with the window. Closing a client drops its
    // pending requests and releases every character it still holds; closing a client that
    // is closed, or noClient, does nothing.
    virtual AgentClientId openClient(const QString& ownerWindow) = 0;
    virtual void closeClient(AgentClientId client) = 0;

    // Each call may throw PlatformError (a closed client, a character it does not hold, a
    // file that cannot be loaded, an unknown animation): the server is the one that checks. Requests return at once; the character performs them
    // later, one after another, in the order issued across all clients.
    virtual void load(AgentClientId client, const QString& characterId, const QString& file) = 0;
    virtual void item(AgentClientId client, const QString& characterId) = 0;
    virtual void unload(AgentClientId client, const QString& characterId) = 0;
    virtual void moveTo(AgentClientId client, const QString& characterId, int x, int y,
                        std::optional<int> speedMs) = 0;
    virtual void show(AgentClientId client, const QString& characterId, ShowArgument argument) = 0;
    virtual void play(AgentClientId client, const QString& characterId, const QString& animation) = 0;
    virtual void speak(AgentClientId client, const QString& characterId, const QString& text) = 0;
    // Speaks what `words` gives when the request is reached rather than when it is made: a
    // reading of the clock is then as fresh as his voice. Servers that perform at once ask now.
    virtual void speakWhenReached(AgentClientId client, const QString& characterId,
                                  const std::function<QString()>& words)
    {
        speak(client, characterId, words());
    }
};

} // namespace vellori
