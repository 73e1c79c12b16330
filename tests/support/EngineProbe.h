// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What tests and benchmarks observe of a CharacterEngine from outside: a character's
// figure, each request as it starts, and whether anything still runs or waits. It uses
// only the engine's public signals and its figures' object names.

#include <functional>
#include <set>
#include <vector>
#include <QObject>

#include "character/engine/CharacterEngine.h"
#include "character/engine/Figure.h"

namespace vellori::testing {

// One line for a started request, as the tests write them: "Play Greet", "MoveTo 55 175 1000".
inline QString describe(const Request& request)
{
    const QString operation = QLatin1String(Request::name(request.kind));
    switch (request.kind) {
    case Request::Kind::Show:
    case Request::Kind::Hide:
        return operation;
    case Request::Kind::MoveTo:
        if (request.speedMs == Request::walkingPace)
            return QStringLiteral("%1 %2 %3").arg(operation).arg(request.target.x()).arg(request.target.y());
        return QStringLiteral("%1 %2 %3 %4").arg(operation).arg(request.target.x()).arg(request.target.y()).arg(request.speedMs);
    case Request::Kind::GestureAt:
        return QStringLiteral("%1 %2 %3").arg(operation).arg(request.target.x()).arg(request.target.y());
    case Request::Kind::Play:
    case Request::Kind::Speak:
    case Request::Kind::Think:
        return QStringLiteral("%1 %2").arg(operation, request.text);
    }
    return operation;
}

class EngineProbe : public QObject {
public:
    using StartWatcher = std::function<void(const QString& characterId, const QString& request)>;

    explicit EngineProbe(CharacterEngine& engine) : engine_(engine)
    {
        connect(&engine, &CharacterEngine::requestStarted, this, [this](const QString& characterId, const Request& request) {
            running_.insert(request.id);
            for (const StartWatcher& watcher : watchers_)
                watcher(characterId, describe(request));
        });
        // Queued: the engine starts the request waiting behind an ended one from the event
        // loop, by an event posted before it says that one ended. Heard after that event, an
        // end leaves nothing running only when nothing waited.
        connect(&engine, &CharacterEngine::requestEnded, this, [this](RequestId id, bool) { running_.erase(id); },
                Qt::QueuedConnection);
    }

    // The figure of a loaded character, or null.
    Figure* figure(const QString& characterId) const
    {
        return engine_.findChild<Figure*>(characterId, Qt::FindDirectChildrenOnly);
    }
    // No request runs and none waits (for requests started since the probe was made).
    bool idle() const { return running_.empty(); }
    // `watcher` hears each request as it leaves the queue: "Play Greet", "MoveTo 55 175 250".
    void onRequestStarted(StartWatcher watcher) { watchers_.push_back(std::move(watcher)); }

private:
    CharacterEngine& engine_;
    std::set<RequestId> running_;
    std::vector<StartWatcher> watchers_;
};

} // namespace vellori::testing
