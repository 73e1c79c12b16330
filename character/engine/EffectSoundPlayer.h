// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plays animation sounds through Qt Multimedia, one sound effect per file, made on first use.

#include <map>
#include <memory>
#include <QSoundEffect>

#include "character/engine/SoundPlayer.h"

namespace vellori {

class EffectSoundPlayer : public SoundPlayer {
public:
    EffectSoundPlayer();
    ~EffectSoundPlayer() override;

    void play(const QString& path) override;
    void stopAll() override;

private:
    std::map<QString, std::unique_ptr<QSoundEffect>> effects_;
};

} // namespace vellori
