// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What tests and benchmarks observe of a CharacterEngine from outside: a character's
// figure, each request as it starts, whether anything of his still runs or waits, and
// whether he is on his way somewhere. It uses only the engine's public signals, its
// figures' object names and their windows.

#include <algorithm>
#include <functional>
#include <map>
#include <vector>
#include <QObject>

#include "character/engine/CharacterEngine.h"
#include "character/engine/Figure.h"
#include "character/engine/FigureWindow.h"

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
            running_.insert_or_assign(request.id, Running{characterId, request.kind, request.target});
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
    // Nothing of his runs or waits: he has done all he was asked. His own blinks and idle
    // gestures come 20 s apart at the earliest and are not waited for.
    bool settled(const QString& characterId) const
    {
        return std::none_of(running_.begin(), running_.end(),
                            [&](const auto& entry) { return entry.second.characterId == characterId; });
    }
    // He walks: a move of his runs and his window is not yet where it was sent. A jump
    // lands at once, so it never counts.
    bool walking(const QString& characterId) const
    {
        Figure* shown = figure(characterId);
        return shown && std::any_of(running_.begin(), running_.end(), [&](const auto& entry) {
                   const Running& running = entry.second;
                   return running.characterId == characterId && running.kind == Request::Kind::MoveTo
                       && shown->window().pos() != running.target;
               });
    }
    // `watcher` hears each request as it leaves the queue: "Play Greet", "MoveTo 55 175 250".
    void onRequestStarted(StartWatcher watcher) { watchers_.push_back(std::move(watcher)); }

private:
    struct Running {
        QString characterId;
        Request::Kind kind;
        QPoint target;
    };

    CharacterEngine& engine_;
    std::map<RequestId, Running> running_;
    std::vector<StartWatcher> watchers_;
};

} // namespace vellori::testing
