// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The time now, behind an interface so that the clock, the watch and the date text can be
// driven by fixed times in tests.

#include <QDateTime>

namespace vellori {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace vellori
