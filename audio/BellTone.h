// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's own alarm tone, for when the alarm sound itself cannot be played: it needs
// no file, so a bad file cannot silence the alarm.

#include <QByteArray>

namespace vellori {

// One beat of the tone: half a second of 880 Hz and half a second of rest, in the sound
// streams' own form.
QByteArray bellToneBeat();

} // namespace vellori
