// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/speech/SpeechTimeline.h"

#include <algorithm>

namespace vellori {

SpeechTimeline::SpeechTimeline(QString text)
    : text_(std::move(text))
{
}

void SpeechTimeline::addAudio(qint64 samples)
{
    audioSamples_ += samples;
}

void SpeechTimeline::addWords(const QList<WordMark>& words)
{
    words_ += words;
}

void SpeechTimeline::addMouths(const QList<MouthMark>& mouths)
{
    mouths_ += mouths;
}

void SpeechTimeline::complete()
{
    complete_ = true;
}

int SpeechTimeline::shownEndOf(const WordMark& word) const
{
    // Punctuation that clings to a word ("Merlin." "Hello,") shows with it.
    int end = std::clamp(word.textStart + word.textLength, 0, int(text_.size()));
    while (end < text_.size() && !text_[end].isSpace())
        ++end;
    return end;
}

SpeechMoment SpeechTimeline::advanceTo(qint64 sample)
{
    position_ = std::max(position_, std::min(sample, audioSamples_));

    // Marks arrive in the order they are spoken; a mark that steps back (the synthesiser
    // repeats a position when it spells a word) never takes words away.
    while (nextWord_ < words_.size() && words_[nextWord_].sample <= position_)
        shownLength_ = std::max(shownLength_, shownEndOf(words_[nextWord_++]));
    while (nextMouth_ < mouths_.size() && mouths_[nextMouth_].sample <= position_)
        viseme_ = mouths_[nextMouth_++].viseme;

    const bool ended = complete_ && position_ >= audioSamples_;
    // Text the synthesiser reported no words for (only symbols, say) shows whole.
    if (ended || (complete_ && words_.isEmpty())) {
        shownLength_ = int(text_.size());
    }
    if (ended)
        viseme_ = Viseme::Rest;
    return {shownLength_, viseme_, ended};
}

} // namespace vellori
