// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How long the event loop went without turning while something ran: a sound path that
// waits on its server shows here as a stall.

#include <algorithm>
#include <functional>
#include <QElapsedTimer>
#include <QObject>
#include <QTest>
#include <QTimer>

namespace vellori::testing {

// The longest the event loop went without running a 20 ms timer since this was made.
class StallMeter {
public:
    StallMeter()
    {
        clock_.start();
        ping_.setInterval(20);
        QObject::connect(&ping_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, clock_.elapsed() - last_);
            last_ = clock_.elapsed();
        });
        ping_.start();
    }
    qint64 longest() const { return std::max(longest_, clock_.elapsed() - last_); }

private:
    QElapsedTimer clock_;
    QTimer ping_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// The longest the event loop went without running a 20 ms timer while `work` ran through
// `spanMs` of wall time, calling it every 100 ms.
inline qint64 longestStall(qint64 spanMs, const std::function<void()>& work)
{
    const StallMeter meter;
    QTimer worker;
    worker.setInterval(100);
    QObject::connect(&worker, &QTimer::timeout, work);
    worker.start();
    QTest::qWait(int(spanMs));
    return meter.longest();
}

} // namespace vellori::testing
