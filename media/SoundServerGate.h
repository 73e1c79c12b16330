// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs what may wait on the sound server only while the server answers: at once when it
// does, else held, in order, until it answers again (or none listens any more). Whoever
// holds the gate never waits on a stopped or hung server.

#include <deque>
#include <functional>
#include <QObject>
#include <QTimer>

#include "media/SoundServerWatch.h"

namespace vellori {

class SoundServerGate final : public QObject {
    Q_OBJECT
public:
    explicit SoundServerGate(QObject* parent = nullptr);

    void run(std::function<void()> action);
    // Drops what is held.
    void forget();
    bool holding() const { return !held_.empty(); }
    const SoundServerWatch& watch() const { return watch_; }

signals:
    // The server stopped answering; it answers again (or none listens any more).
    void silent();
    void answering();

private:
    void runHeld();

    SoundServerWatch watch_;
    std::deque<std::function<void()>> held_;
    QTimer recheck_;
};

} // namespace vellori
