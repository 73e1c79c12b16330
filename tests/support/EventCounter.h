// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Counts the events of one type that an object receives, so a test can wait for the next.

#include <QEvent>
#include <QObject>
#include <QPointer>

namespace vellori::testing {

class EventCounter : public QObject {
public:
    EventCounter(QObject& watched, QEvent::Type type) : watched_(&watched), type_(type) { watched.installEventFilter(this); }
    ~EventCounter() override
    {
        if (watched_)
            watched_->removeEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == type_;
        return false;
    }
    int count = 0;

private:
    QPointer<QObject> watched_;  // a window that agrees to close may be gone first
    QEvent::Type type_;
};

} // namespace vellori::testing
