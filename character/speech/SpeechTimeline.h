// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where one speech stands at a playing position: how much of its text the balloon shows
// and which mouth shape is on. Fed with synthesis marks as they come; positions only move
// forward.

#include <QList>
#include <QString>

#include "character/speech/SpeechMarks.h"

namespace vellori {

struct SpeechMoment {
    int shownLength = 0;  // the text's first shownLength UTF-16 units are shown
    Viseme viseme = Viseme::Rest;
    bool ended = false;
};

class SpeechTimeline {
public:
    explicit SpeechTimeline(QString text = {});

    void addAudio(qint64 samples);
    void addWords(const QList<WordMark>& words);
    void addMouths(const QList<MouthMark>& mouths);
    // All the audio is known: the speech ends where its audio ends.
    void complete();

    // Moves to `sample` (never backwards, never past the audio there is) and tells what
    // shows there.
    SpeechMoment advanceTo(qint64 sample);

    const QString& text() const { return text_; }
    qint64 audioSamples() const { return audioSamples_; }
    qint64 position() const { return position_; }
    bool isComplete() const { return complete_; }

private:
    int shownEndOf(const WordMark& word) const;

    QString text_;
    QList<WordMark> words_;
    QList<MouthMark> mouths_;
    qsizetype nextWord_ = 0;
    qsizetype nextMouth_ = 0;
    qint64 audioSamples_ = 0;
    qint64 position_ = 0;
    int shownLength_ = 0;
    Viseme viseme_ = Viseme::Rest;
    bool complete_ = false;
};

} // namespace vellori
