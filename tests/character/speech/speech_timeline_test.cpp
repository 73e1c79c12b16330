// SPDX-License-Identifier: GPL-3.0-or-later
// The timeline on hand-made marks: the cases real synthesis rarely shows.
#include <gtest/gtest.h>

#include "character/speech/SpeechTimeline.h"

using namespace vellori;

namespace {

// "Hello, wizard friend." with words at 0, 1000 and 2000 samples, 3000 samples of audio.
SpeechTimeline helloTimeline(bool complete)
{
    SpeechTimeline timeline(QStringLiteral("Hello, wizard friend."));
    timeline.addAudio(3000);
    // A mark is text start, length and sample, and covers letters alone: {0, 5, 0} ends before the
    // comma at index 5. The comma must therefore come from the timeline itself for "Hello," to
    // show.
    timeline.addWords({{0, 5, 0}, {7, 6, 1000}, {14, 6, 2000}});
    timeline.addMouths({{0, Viseme::Open}, {500, Viseme::Closed}, {2500, Viseme::Rest}});
    if (complete)
        timeline.complete();
    return timeline;
}

TEST(SpeechTimeline, ShowsWordsWithTheirPunctuationAsTheyAreReached)
{
    SpeechTimeline timeline = helloTimeline(true);
    struct Step {
        qint64 sample;
        QString shown;
        Viseme viseme;
        bool ended;
    };
    // The samples must rise from row to row, because one timeline serves them all and does not go
    // back. They sit on both sides of the marks: 999 is one sample before "wizard" at 1000, and
    // 2999 is one before the end at 3000.
    const Step steps[] = {
        {0, "Hello,", Viseme::Open, false},
        {999, "Hello,", Viseme::Closed, false},
        {1000, "Hello, wizard", Viseme::Closed, false},
        {2600, "Hello, wizard friend.", Viseme::Rest, false},
        {2999, "Hello, wizard friend.", Viseme::Rest, false},
        {3000, "Hello, wizard friend.", Viseme::Rest, true},
    };
    for (const Step& step : steps) {
        const SpeechMoment moment = timeline.advanceTo(step.sample);
        EXPECT_EQ(timeline.text().left(moment.shownLength), step.shown) << "at " << step.sample;
        EXPECT_EQ(moment.viseme, step.viseme) << "at " << step.sample;
        EXPECT_EQ(moment.ended, step.ended) << "at " << step.sample;
    }
}

TEST(SpeechTimeline, NeverGoesBackNorPastTheAudioThereIs)
{
    SpeechTimeline timeline = helloTimeline(false);
    // Sample 2100 lies past the last word mark at 2000, so all 21 characters are already showing.
    // The step back to 100 must leave both the position and that length as they are.
    timeline.advanceTo(2100);
    const SpeechMoment back = timeline.advanceTo(100);
    EXPECT_EQ(timeline.position(), 2100);
    EXPECT_EQ(back.shownLength, 21);

    // Before synthesis is complete, the end of the audio so far is not the end.
    const SpeechMoment beyond = timeline.advanceTo(10'000);
    EXPECT_EQ(timeline.position(), 3000);
    EXPECT_FALSE(beyond.ended);

    // Audio may still arrive after the position has been held at the old end. The total is then
    // 3000 + 1000 = 4000 samples, and with synthesis complete, reaching exactly 4000 counts as
    // ended while 3999 does not.
    timeline.addAudio(1000);
    timeline.complete();
    EXPECT_FALSE(timeline.advanceTo(3999).ended);
    EXPECT_TRUE(timeline.advanceTo(4000).ended);
}

TEST(SpeechTimeline, RepeatedAndOutOfRangeWordsNeverTakeTextAway)
{
    // A spelled-out word repeats its mark; a bad mark points past the text.
    SpeechTimeline timeline(QStringLiteral("abc def"));
    timeline.addAudio(1000);
    // By their ends the marks give 3, 7, 3 and 55. The shown length must stay at 7 when the third
    // falls back to 3, and again when the fourth points beyond the seven characters.
    timeline.addWords({{0, 3, 0}, {4, 3, 100}, {0, 3, 200}, {5, 50, 300}});
    timeline.complete();
    EXPECT_EQ(timeline.advanceTo(0).shownLength, 3);
    EXPECT_EQ(timeline.advanceTo(150).shownLength, 7);
    EXPECT_EQ(timeline.advanceTo(250).shownLength, 7);
    EXPECT_EQ(timeline.advanceTo(400).shownLength, 7);
}

TEST(SpeechTimeline, TextWithoutWordsShowsWholeOnceSynthesisIsDone)
{
    SpeechTimeline timeline(QStringLiteral("<<< >>>"));
    timeline.addAudio(200);
    // No word mark exists, so nothing shows yet. The position stays 0 across both checks, which
    // proves that complete() reveals the text and not the passing of audio.
    EXPECT_EQ(timeline.advanceTo(0).shownLength, 0);
    timeline.complete();
    EXPECT_EQ(timeline.advanceTo(0).shownLength, 7);

    // With no audio the end is at sample 0, so the first advance must already report it. Otherwise
    // a caller waiting for the end of an empty text would wait forever.
    SpeechTimeline silent{QString()};
    silent.complete();
    EXPECT_TRUE(silent.advanceTo(0).ended);
}

} // namespace
