// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The memory benchmarks' one sample: what the kernel counts as this process's resident set.

#include <QByteArray>
#include <QFile>

namespace vellori::bench {

// VmRSS in MB, or 0 where /proc cannot be read.
inline double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

} // namespace vellori::bench
