// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What tests and benchmarks probe inside a CharacterEngine: a character's figure, how
// many links hold it, its pending requests, and each request as it starts. The engine
// carries none of this in its own interface.

#include <functional>
#include <vector>

#include "character/engine/CharacterEngine.h"

namespace vellori::testing {

class EngineProbe {
public:
    using StartWatcher = std::function<void(const QString& characterId, const QString& request)>;

    explicit EngineProbe(CharacterEngine& engine) : engine_(engine)
    {
        engine_.requestStarted_ = [this](const QString& characterId, const Request& request) {
            for (const StartWatcher& watcher : watchers_)
                watcher(characterId, request.describe());
        };
    }
    ~EngineProbe() { engine_.requestStarted_ = nullptr; }
    EngineProbe(const EngineProbe&) = delete;
    EngineProbe& operator=(const EngineProbe&) = delete;

    // The figure of a loaded character, or null.
    Figure* figure(const QString& characterId) const
    {
        const auto found = engine_.slots_.find(characterId);
        return found == engine_.slots_.end() ? nullptr : found->second.figure.get();
    }
    int references(const QString& characterId) const
    {
        const auto found = engine_.slots_.find(characterId);
        return found == engine_.slots_.end() ? 0 : found->second.references;
    }
    size_t pendingRequests(const QString& characterId) const
    {
        const auto found = engine_.slots_.find(characterId);
        return found == engine_.slots_.end() ? 0 : found->second.queue.size();
    }
    // `watcher` hears each request as it leaves the queue: "Play Greet", "MoveTo 55 175 250".
    void onRequestStarted(StartWatcher watcher) { watchers_.push_back(std::move(watcher)); }

private:
    CharacterEngine& engine_;
    std::vector<StartWatcher> watchers_;
};

} // namespace vellori::testing
