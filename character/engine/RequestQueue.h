// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pending requests of one figure, in the order issued, each tagged with its client.

#include <deque>
#include <functional>
#include <optional>
#include <vector>
#include <QPoint>
#include <QString>

#include "character/AgentServer.h"

namespace vellori {

// Names one request from the moment it is queued until it ends; never 0, never reused.
using RequestId = quint32;

struct Request {
    // Think is a Speak whose words show in the balloon without the voice; GestureAt walks
    // up to a point when it is out of reach and points at it.
    enum class Kind { Show, Hide, MoveTo, Play, Speak, Think, GestureAt };

    // Requests the engine issues by itself (the hide after the last release).
    static constexpr AgentClientId engineClient = -1;

    Kind kind = Kind::Show;
    AgentClientId client = engineClient;
    RequestId id = 0;
    QString text;   // animation name for Play, sentence for Speak and Think
    std::function<QString()> words;  // a Speak's sentence, made when it starts
    QPoint target;  // top-left for MoveTo, the point itself for GestureAt
    int speedMs = 0;  // for MoveTo; walkingPace when the caller gave none

    // A move without a speed takes as long as walking there does.
    static constexpr int walkingPace = -1;

    // The operation's name, as errors give it: "MoveTo".
    static const char* name(Kind kind);
};

class RequestQueue {
public:
    void push(Request request) { pending_.push_back(std::move(request)); }
    std::optional<Request> takeNext();
    const Request* peek() const { return pending_.empty() ? nullptr : &pending_.front(); }
    // Each returns the ids of the requests it took out, in queue order.
    std::vector<RequestId> dropClient(AgentClientId client);
    std::vector<RequestId> drop(RequestId id);
    std::vector<RequestId> clear();

private:
    std::vector<RequestId> dropIf(const std::function<bool(const Request&)>& condition);

    std::deque<Request> pending_;
};

} // namespace vellori
