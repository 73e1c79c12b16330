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
    case Kind::Think:
        return "Think";
    case Kind::GestureAt:
        return "GestureAt";
    }
    // Reached only by a value outside the enum. Without a default case, the compiler can warn when
    // a new kind has no name here.
    return "";
}

std::optional<Request> RequestQueue::takeNext()
{
    if (pending_.empty())
        return std::nullopt;
    Request next = std::move(pending_.front());
    pending_.pop_front();
    return next;
}

// The partition is stable, so the requests that stay keep their order and the ids come back in
// queue order: dropping 2 and 4 from 1, 2, 3, 4 leaves 1, 3 and returns 2, 4. The ids must be read
// before the erase.
std::vector<RequestId> RequestQueue::dropIf(const std::function<bool(const Request&)>& condition)
{
    std::vector<RequestId> dropped;
    const auto kept = std::stable_partition(pending_.begin(), pending_.end(),
                                            [&](const Request& request) { return !condition(request); });
    for (auto request = kept; request != pending_.end(); ++request)
        dropped.push_back(request->id);
    pending_.erase(kept, pending_.end());
    return dropped;
}

std::vector<RequestId> RequestQueue::dropClient(AgentClientId client)
{
    return dropIf([client](const Request& request) { return request.client == client; });
}

// Finds only a request still waiting; the result is empty for one that takeNext() has already
// handed out.
std::vector<RequestId> RequestQueue::drop(RequestId id)
{
    return dropIf([id](const Request& request) { return request.id == id; });
}

std::vector<RequestId> RequestQueue::clear()
{
    return dropIf([](const Request&) { return true; });
}

} // namespace vellori
