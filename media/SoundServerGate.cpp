// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/SoundServerGate.h"

#include <QPointer>
#include <utility>

namespace vellori {

SoundServerGate::SoundServerGate(QObject* parent) : QObject(parent)
{
    // The watch learns of each reply on its own thread; a held action is tried again soon after.
    recheck_.setInterval(50);
    QObject::connect(&recheck_, &QTimer::timeout, this, [this] { runHeld(); });
    QObject::connect(&watch_, &SoundServerWatch::answerChanged, this, [this](SoundServerWatch::Answer answer) {
        switch (answer) {
        case SoundServerWatch::Answer::Silent:
            emit silent();
            return;
        case SoundServerWatch::Answer::Answers:
        case SoundServerWatch::Answer::Absent:
            emit answering();
            runHeld();
            return;
        case SoundServerWatch::Answer::Unknown:
            return;
        }
    });
}

void SoundServerGate::run(std::function<void()> action)
{
    if (held_.empty() && watch_.answersNow()) {
        action();
        return;
    }
    held_.push_back(std::move(action));
    recheck_.start();
}

void SoundServerGate::forget()
{
    held_.clear();
    recheck_.stop();
}

void SoundServerGate::runHeld()
{
    // An action may end the gate's owner, and the gate with it.
    const QPointer<SoundServerGate> alive(this);
    while (alive && !held_.empty() && watch_.answersNow()) {
        std::function<void()> action = std::move(held_.front());
        held_.pop_front();
        action();
    }
    if (alive && held_.empty())
        recheck_.stop();
}

} // namespace vellori
