// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramExit.h"

#include <QCoreApplication>

namespace vellori {

// The first status wins: exit(1) and then exit(0) both quit with 1.
void QtProgramExit::exit(int status)
{
    if (!requested_)
        requested_ = status;
    QCoreApplication::exit(*requested_);
}

} // namespace vellori
