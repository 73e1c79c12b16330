// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Maps a synthesiser phoneme name to the mouth shape that shows it.

#include <string_view>

#include "character/speech/VoiceSettings.h"

namespace vellori {

// `phoneme` is an espeak-ng phoneme mnemonic ("m", "aI", "oU", "_:" ...). Unknown names
// get a neutral open mouth rather than freezing the face.
Viseme visemeForPhoneme(std::string_view phoneme);

} // namespace vellori
