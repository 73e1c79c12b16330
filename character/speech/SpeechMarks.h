// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What synthesis tells the timeline: where each word and mouth shape starts in the audio.

#include <QtGlobal>

#include "audio/SampleFormat.h"
#include "character/speech/VoiceSettings.h"

namespace vellori {

// Speech is made in the form the sound streams play.
inline constexpr int speechSampleRate = outputSampleRate;

inline constexpr qint64 samplesFromMilliseconds(qint64 milliseconds)
{
    return milliseconds * speechSampleRate / 1000;
}

inline constexpr qint64 millisecondsFromSamples(qint64 samples)
{
    return samples * 1000 / speechSampleRate;
}

// A spoken word: its place in the text (UTF-16 indices into the QString) and the audio
// sample at which it starts.
struct WordMark {
    int textStart = 0;
    int textLength = 0;
    qint64 sample = 0;
    friend bool operator==(const WordMark&, const WordMark&) = default;
};

struct MouthMark {
    qint64 sample = 0;
    Viseme viseme = Viseme::Rest;
    friend bool operator==(const MouthMark&, const MouthMark&) = default;
};

} // namespace vellori
