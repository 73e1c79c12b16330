// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/EffectSoundPlayer.h"

#include "audio/PulseAudioOutput.h"
#include "audio/WaveSound.h"

namespace vellori {

EffectSoundPlayer::EffectSoundPlayer()
    : EffectSoundPlayer(std::make_unique<PulseAudioOutput>(StreamLabel{"Sound effects", "event"}))
{
}

EffectSoundPlayer::EffectSoundPlayer(std::unique_ptr<AudioOutput> output)
    : output_(std::move(output))
{
}

EffectSoundPlayer::~EffectSoundPlayer()
{
    stopAll();
}

void EffectSoundPlayer::play(const QString& path)
{
    auto found = sounds_.find(path);
    if (found == sounds_.end()) {
        WaveSound sound = readWaveFile(path);
        // Said once per file; the animation goes on without its sound.
        if (!sound.fault.isEmpty())
            qWarning("Vellori: an animation's sound cannot be played: %s", qUtf8Printable(sound.fault));
        found = sounds_.emplace(path, std::move(sound.pcm)).first;
    }
    if (found->second.isEmpty())
        return;
    // One effect at a time: a new one cuts what is left of the last.
    output_->begin();
    output_->write(found->second);
    output_->end();
}

void EffectSoundPlayer::stopAll()
{
    output_->discard();
}

} // namespace vellori
