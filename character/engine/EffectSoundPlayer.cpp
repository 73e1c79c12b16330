// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/engine/EffectSoundPlayer.h"

#include <QUrl>

namespace vellori {

EffectSoundPlayer::EffectSoundPlayer() = default;

EffectSoundPlayer::~EffectSoundPlayer()
{
    stopAll();
}

void EffectSoundPlayer::play(const QString& path)
{
    std::unique_ptr<QSoundEffect>& effect = effects_[path];
    if (!effect) {
        // Loading is asynchronous: a sound asked for before it is ready plays once it is.
        effect = std::make_unique<QSoundEffect>();
        effect->setSource(QUrl::fromLocalFile(path));
    }
    // A sound that cannot load (a bad file, no audio device) stays silent; the animation goes on.
    if (effect->status() == QSoundEffect::Error)
        return;
    effect->stop();
    effect->play();
}

void EffectSoundPlayer::stopAll()
{
    for (auto& [path, effect] : effects_)
        effect->stop();
}

} // namespace vellori
