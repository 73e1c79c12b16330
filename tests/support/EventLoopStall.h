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

// The longest the event loop went without running a 20 ms timer while `work` ran through
// `spanMs` of wall time, calling it every 100 ms.
inline qint64 longestStall(qint64 spanMs, const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ping;
    ping.setInterval(20);
    QObject::connect(&ping, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    QTimer worker;
    worker.setInterval(100);
    QObject::connect(&worker, &QTimer::timeout, work);
    ping.start();
    worker.start();
    QTest::qWait(int(spanMs));
    return std::max(longest, clock.elapsed() - last);
}

} // namespace vellori::testing
