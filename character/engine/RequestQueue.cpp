#include "character/engine/RequestQueue.h"

#include <algorithm>

namespace vellori {

QString Request::describe() const
{
    switch (kind) {
    case Kind::Show:
        return QStringLiteral("Show");
    case Kind::Hide:
        return QStringLiteral("Hide");
    case Kind::MoveTo:
        return QStringLiteral("MoveTo %1 %2 %3").arg(target.x()).arg(target.y()).arg(speedMs);
    case Kind::Play:
        return QStringLiteral("Play %1").arg(text);
    case Kind::Speak:
        return QStringLiteral("Speak %1").arg(text);
    }
    return {};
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
