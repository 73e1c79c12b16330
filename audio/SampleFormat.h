// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one form of audio the program's own sound streams carry: speech, the animations'
// sounds and the alarm bell alike are mono 16-bit little-endian PCM at this rate.

namespace vellori {

inline constexpr int outputSampleRate = 22050;

} // namespace vellori
