// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plays the short sounds that animations carry; the figure's seam to audio.

#include <QString>

namespace vellori {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts the sound at `path` once and returns at once; with no audio device nothing happens.
    virtual void play(const QString& path) = 0;
    // Silences every sound still playing.
    virtual void stopAll() = 0;
};

} // namespace vellori
