// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plays animation sounds on the program's own sound stream, each file read once. No call
// waits on the sound server: a stopped or slow server leaves the animation, the balloon
// and every window going, merely without the sound.

#include <map>
#include <memory>
#include <QByteArray>
#include <QString>

#include "audio/SoundPlayer.h"

namespace vellori {

class AudioOutput;

class EffectSoundPlayer : public SoundPlayer {
public:
    EffectSoundPlayer();
    // For tests: the output the sounds go to.
    explicit EffectSoundPlayer(std::unique_ptr<AudioOutput> output);
    ~EffectSoundPlayer() override;

    void play(const QString& path) override;
    void stopAll() override;

private:
    std::unique_ptr<AudioOutput> output_;
    // Decoded sounds by file; an empty one could not be read and stays silent.
    std::map<QString, QByteArray> sounds_;
};

} // namespace vellori
