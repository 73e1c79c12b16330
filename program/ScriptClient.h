// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line's side of Merlin for scripts: a thin client that hands one request to
// the running copy over the session bus, starting a copy when none runs.

#include <QString>

#include "program/CommandLine.h"

namespace vellori {

// Asks the running copy and returns the exit status: 0 taken (with --wait: finished),
// 1 refused or failed, with one line on standard error saying why.
int askRunningCopy(const ScriptRequest& request, int& argc, char** argv);

// What --read-selection reads: the primary selection, or the clipboard when nothing is
// selected.
QString textToRead(const QString& selection, const QString& clipboard);

} // namespace vellori
