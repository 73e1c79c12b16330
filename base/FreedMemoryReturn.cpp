// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/FreedMemoryReturn.h"

#include <malloc.h>

namespace vellori {

FreedMemoryReturn::FreedMemoryReturn(std::chrono::milliseconds quiet, QObject* parent)
    : QObject(parent)
{
    quiet_.setSingleShot(true);
    quiet_.setInterval(quiet);
    // Every thread's heap, not only the top of the main one as free() does by itself.
    connect(&quiet_, &QTimer::timeout, this, [] { ::malloc_trim(0); });
}

void FreedMemoryReturn::workDone()
{
    quiet_.start();
}

} // namespace vellori
