// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/engine/RequestQueue.h"

#include <algorithm>

namespace vellori {

const char* Request::name(Kind kind)
{
    switch (kind) {
    case Kind::Show:
        return "Show";
    case Kind::Hide:
        return "Hide";
    case Kind::MoveTo:
        return "MoveTo";
    case Kind::Play:
        return "Play";
    case Kind::Speak:
        return "Speak";
    }
    return "";
}

QString Request::describe() const
{
    const QString operation = QLatin1String(name(kind));
    switch (kind) {
    case Kind::Show:
    case Kind::Hide:
        return operation;
    case Kind::MoveTo:
        return QStringLiteral("%1 %2 %3 %4").arg(operation).arg(target.x()).arg(target.y()).arg(speedMs);
    case Kind::Play:
    case Kind::Speak:
        return QStringLiteral("%1 %2").arg(operation, text);
    }
    return operation;
}

std::optional<Request> RequestQueue::takeNext()
{
    if (pending_.empty())
        return std::nullopt;
    Request next = std::move(pending_.front());
    pending_.pop_front();
    return next;
}

void RequestQueue::dropClient(AgentClientId client)
{
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [client](const Request& request) { return request.client == client; }),
                   pending_.end());
}

} // namespace vellori
