// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pending requests of one figure, in the order issued, each tagged with its client.

#include <deque>
#include <optional>
#include <QPoint>
#include <QString>

#include "character/AgentServer.h"

namespace vellori {

struct Request {
    enum class Kind { Show, Hide, MoveTo, Play, Speak };

    // Requests the engine issues by itself (the hide after the last release).
    static constexpr AgentClientId engineClient = -1;

    Kind kind = Kind::Show;
    AgentClientId client = engineClient;
    QString text;   // animation name for Play, sentence for Speak
    QPoint target;  // top-left for MoveTo
    int speedMs = 0;

    // The operation's name, as errors give it: "MoveTo".
    static const char* name(Kind kind);
    // One line for logs and tests: "Play Greet", "MoveTo 55 175 1000".
    QString describe() const;
};

class RequestQueue {
public:
    void push(Request request) { pending_.push_back(std::move(request)); }
    std::optional<Request> takeNext();
    const Request* peek() const { return pending_.empty() ? nullptr : &pending_.front(); }
    void dropClient(AgentClientId client);
    void clear() { pending_.clear(); }
    bool isEmpty() const { return pending_.empty(); }
    size_t size() const { return pending_.size(); }

private:
    std::deque<Request> pending_;
};

} // namespace vellori
