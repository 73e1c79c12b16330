// SPDX-License-Identifier: GPL-3.0-or-later
// Real espeak-ng synthesis: marks, the timeline built from them, and text that is not
// ordinary prose.
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "character/speech/SpeechSynthesis.h"
#include "character/speech/SpeechTimeline.h"

using namespace vellori;

namespace {

// Shared by several tests that depend on its shape: it begins with "Hello", ends with "you" before
// a question mark, has eleven words and lasts longer than a second when spoken.
const QString sentence = QStringLiteral("Hello, I am Merlin. Shall I read the time for you?");

// Feeds a finished synthesis into a timeline in one go. The closing complete() matters: without it
// the end of the audio would not count as the end of the speech, and advancing to the sample count
// would never report ended.
SpeechTimeline timelineOf(const QString& text, const SynthesizedSpeech& speech)
{
    SpeechTimeline timeline(text);
    timeline.addAudio(speech.sampleCount());
    timeline.addWords(speech.words);
    timeline.addMouths(speech.mouths);
    timeline.complete();
    return timeline;
}

TEST(Synthesis, MarksAreInOrderAndInsideTheAudio)
{
    const SynthesizedSpeech speech = synthesizeWhole(sentence, {});
    ASSERT_EQ(speech.outcome, SynthesisOutcome::Completed);
    ASSERT_GT(speech.sampleCount(), samplesFromMilliseconds(1000));
    // Fewer marks than the eleven words are accepted. The checks for empty lists must stop the
    // test, because first and last elements are read below.
    ASSERT_GE(speech.words.size(), 8);
    ASSERT_FALSE(speech.mouths.isEmpty());

    for (qsizetype index = 1; index < speech.words.size(); ++index) {
        // Word marks must strictly increase in both time and text position, so no word is marked
        // twice in this plain sentence. Mouth marks below may share a sample, hence the looser
        // comparison there.
        EXPECT_LT(speech.words[index - 1].sample, speech.words[index].sample);
        EXPECT_LT(speech.words[index - 1].textStart, speech.words[index].textStart);
    }
    for (qsizetype index = 1; index < speech.mouths.size(); ++index)
        EXPECT_LE(speech.mouths[index - 1].sample, speech.mouths[index].sample);
    EXPECT_LT(speech.words.last().sample, speech.sampleCount());
    EXPECT_LT(speech.mouths.last().sample, speech.sampleCount());
    // The marks point at the words of the text itself.
    EXPECT_EQ(sentence.mid(speech.words[0].textStart, speech.words[0].textLength), "Hello");
    EXPECT_EQ(sentence.mid(speech.words.last().textStart, speech.words.last().textLength), "you");
}

TEST(Synthesis, TimelineReachesEveryWordInOrderAndEndsWithTheAudio)
{
    const SynthesizedSpeech speech = synthesizeWhole(sentence, {});
    SpeechTimeline timeline = timelineOf(sentence, speech);

    // When (in samples) each word of the text first shows.
    const QRegularExpression wordPattern(QStringLiteral("\\w+"));
    // Matches are kept for their end positions: "Merlin" covers 12 to 17 and ends at 18, so it
    // counts as shown once the shown length is at least 18.
    QList<QRegularExpressionMatch> textWords;
    for (const QRegularExpressionMatch& match : wordPattern.globalMatch(sentence))
        textWords.append(match);
    // The value -1 means not shown yet. Zero cannot serve for that, since the first word is
    // expected at sample 0.
    QList<qint64> shownAt(textWords.size(), -1);

    const qint64 step = samplesFromMilliseconds(10);
    int previousShown = 0;
    QList<Viseme> mouthsSeen;
    // Walks the audio in steps of 10 ms and stops short of the sample count, so an ended moment
    // inside the loop is an error. The end itself is checked after the loop.
    for (qint64 sample = 0; sample < speech.sampleCount(); sample += step) {
        const SpeechMoment moment = timeline.advanceTo(sample);
        ASSERT_FALSE(moment.ended) << "ended early at sample " << sample;
        ASSERT_GE(moment.shownLength, previousShown);
        previousShown = moment.shownLength;
        // Records a shape only when it differs from the one before, so the list counts changes:
        // Open, Open, Closed, Open would leave three entries.
        if (mouthsSeen.isEmpty() || mouthsSeen.last() != moment.viseme)
            mouthsSeen.append(moment.viseme);
        for (qsizetype word = 0; word < textWords.size(); ++word) {
            // Keeps the first sample at which a word is fully shown. Several words may pass in one
            // step, which is why their times are later allowed to be equal.
            if (shownAt[word] < 0 && moment.shownLength >= textWords[word].capturedEnd())
                shownAt[word] = sample;
        }
    }
    const SpeechMoment last = timeline.advanceTo(speech.sampleCount());
    EXPECT_TRUE(last.ended);
    EXPECT_EQ(last.shownLength, sentence.size());
    EXPECT_EQ(last.viseme, Viseme::Rest);

    for (qsizetype word = 0; word < textWords.size(); ++word) {
        EXPECT_GE(shownAt[word], 0) << "never shown: " << textWords[word].captured().toStdString();
        if (word > 0)
            EXPECT_GE(shownAt[word], shownAt[word - 1]);
    }
    // The first word shows at once and the last before the audio is over.
    EXPECT_EQ(shownAt.first(), 0);
    EXPECT_LT(shownAt.last(), speech.sampleCount());
    EXPECT_GE(mouthsSeen.size(), 10) << "the mouth hardly moved";
}

TEST(Synthesis, MouthShapesFollowTheSounds)
{
    // Collects the mouth shapes of a text in order and drops their times, as the checks ask only
    // whether a shape occurs.
    const auto visemesOf = [](const QString& text) {
        QList<Viseme> visemes;
        for (const MouthMark& mark : synthesizeWhole(text, {}).mouths)
            visemes.append(mark.viseme);
        return visemes;
    };
    EXPECT_TRUE(visemesOf("mama bought a map").contains(Viseme::Closed));
    EXPECT_TRUE(visemesOf("who knew").contains(Viseme::Round));
    EXPECT_TRUE(visemesOf("five fish").contains(Viseme::Teeth));
    EXPECT_TRUE(visemesOf("see me").contains(Viseme::Wide));
    // The counterpart of the first check: "who knew" has no m, b or p to close the lips, so a
    // mapping that gave Closed for everything would fail here.
    EXPECT_FALSE(visemesOf("who knew").contains(Viseme::Closed));
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores, as GoogleTest requires.
struct OddText {
    const char* name;
    QString text;
    QString spokenWord;  // a word that must be among the word marks, if any
};

class OddTextSynthesis : public testing::TestWithParam<OddText> {};

TEST_P(OddTextSynthesis, FinishesWithMarksInsideTheText)
{
    const OddText& odd = GetParam();
    const SynthesizedSpeech speech = synthesizeWhole(odd.text, {});
    ASSERT_EQ(speech.outcome, SynthesisOutcome::Completed);
    // Texts that yield no marks pass this loop untouched; for them it is the completed outcome
    // above that counts. A mark may lie exactly at the end of the text or audio, but not beyond.
    for (const WordMark& word : speech.words) {
        EXPECT_GE(word.textStart, 0);
        EXPECT_GE(word.textLength, 0);
        EXPECT_LE(word.textStart + word.textLength, odd.text.size());
        EXPECT_LE(word.sample, speech.sampleCount());
    }
    // Checks that positions still fit after the odd part. They count UTF-16 units as QString does,
    // so an emoji outside the basic plane takes two; counting it as one would shift the mark for
    // "lot" off its word.
    if (!odd.spokenWord.isEmpty()) {
        QStringList spoken;
        for (const WordMark& word : speech.words)
            spoken.append(odd.text.mid(word.textStart, word.textLength));
        EXPECT_TRUE(spoken.contains(odd.spokenWord)) << spoken.join('|').toStdString();
    }
}

// The null character and the lone surrogate are joined in as QChar values, which keeps them inside
// the string. The repeated sentence has 36 characters, so 280 copies give 10,080, and the cut to
// 10,000 falls in the middle of a sentence.
INSTANTIATE_TEST_SUITE_P(
    Texts, OddTextSynthesis,
    testing::Values(
        // Markup is spoken as typed, never obeyed.
        OddText{"Ssml", QStringLiteral("<speak>Hello</speak> <break time=\"9s\"/> there"),
                QStringLiteral("speak")},
        OddText{"Phonemes", QStringLiteral("Say [[h@'loU]] now"), QStringLiteral("now")},
        OddText{"ControlCharacters", QStringLiteral("one\x01two\x07three\x1b[31m\tfour\r\nfive"),
                QStringLiteral("five")},
        OddText{"NullCharacter", QStringLiteral("before") + QChar(0) + QStringLiteral(" after"),
                QStringLiteral("after")},
        OddText{"Emoji", QStringLiteral("I like 🧙‍♂️ and 🎉 a lot"), QStringLiteral("lot")},
        OddText{"LoneSurrogate", QStringLiteral("odd ") + QChar(0xd800) + QStringLiteral(" end"),
                QStringLiteral("end")},
        OddText{"Arabic", QStringLiteral("مرحبا بالعالم"), {}},
        OddText{"Chinese", QStringLiteral("你好，世界"), {}},
        OddText{"OnlySymbols", QString(200, u'<'), {}},
        OddText{"Empty", QString(), {}},
        OddText{"TenThousandCharacters",
                QStringLiteral("The wizard reads a long page aloud. ").repeated(280).left(10'000),
                QStringLiteral("wizard")},
        OddText{"TenThousandLetters", QString(10'000, u'a'), {}}),
    [](const testing::TestParamInfo<OddText>& info) { return std::string(info.param.name); });

TEST(Synthesis, PhonemeLookingTextIsSpelledOutNotObeyed)
{
    // Obeyed, "[[h@'loU]]" would be the one word "hello"; spoken literally it is longer
    // and its marks cover the bracketed letters themselves.
    const QString text = QStringLiteral("[[h@'loU]]");
    const SynthesizedSpeech literal = synthesizeWhole(text, {});
    const SynthesizedSpeech hello = synthesizeWhole(QStringLiteral("hello"), {});
    EXPECT_GT(literal.sampleCount(), hello.sampleCount() * 2);
    bool markInsideBrackets = false;
    // The letters between the brackets occupy positions 2 to 7 of the ten characters. A mark at 0
    // would prove nothing, since a text taken as one single word could start there too.
    for (const WordMark& word : literal.words)
        markInsideBrackets = markInsideBrackets || (word.textStart >= 2 && word.textStart < 8);
    EXPECT_TRUE(markInsideBrackets);
}

TEST(Synthesis, ConsumerCanCutALongTextShort)
{
    // The consumer returns true for chunks one and two and false for the third. A count of exactly
    // 3 shows that it is not called again once it has refused.
    int chunks = 0;
    const SynthesisOutcome outcome
        = synthesizeSpeech(QString(10'000, u'a'), {}, [&chunks](SpeechChunk&&) {
              return ++chunks < 3;
          });
    EXPECT_EQ(outcome, SynthesisOutcome::Cancelled);
    EXPECT_EQ(chunks, 3);
}

TEST(Synthesis, VoiceSettingsChangeTheSpeechAndUnknownVoicesStillSpeak)
{
    VoiceSettings slow;
    slow.rate = 100;
    VoiceSettings fast;
    fast.rate = 300;
    VoiceSettings unknown;
    unknown.voice = QStringLiteral("no-such-voice+nothing");
    const qint64 slowSamples = synthesizeWhole(sentence, slow).sampleCount();
    const qint64 fastSamples = synthesizeWhole(sentence, fast).sampleCount();
    // The rates differ threefold, but only more than double the length is asked for, which leaves
    // room for parts of the speech that do not scale exactly with the rate.
    EXPECT_GT(slowSamples, fastSamples * 2);
    // An unknown voice name must not turn into a failure or into silence, so both the outcome and
    // the amount of audio are checked.
    const SynthesizedSpeech fallback = synthesizeWhole(sentence, unknown);
    EXPECT_EQ(fallback.outcome, SynthesisOutcome::Completed);
    EXPECT_GT(fallback.sampleCount(), 0);
}

} // namespace
