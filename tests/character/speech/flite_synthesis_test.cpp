// SPDX-License-Identifier: GPL-3.0-or-later
// The Flite engine: each installed voice speaks with word and mouth marks on the speech
// sample rate, text it cannot say goes to espeak-ng, and a voice that fails gives way.
#include <cmath>
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "character/speech/FliteSynthesis.h"

using namespace vellori;

namespace {

VoiceSettings fliteVoice(const QString& name)
{
    VoiceSettings voice;
    voice.engine = SpeechEngine::Flite;
    voice.voice = name;
    return voice;
}

QList<int> startsOf(const QList<WordMark>& words)
{
    QList<int> starts;
    for (const WordMark& word : words)
        starts << word.textStart;
    return starts;
}

TEST(FliteSynthesis, EachInstalledVoiceMarksEveryWordWhereItIsHeard)
{
    const QStringList voices = fliteVoices();
    if (voices.isEmpty())
        GTEST_SKIP() << "no Flite voice is installed";
    //                                      0     6     12         23
    const QString sentence = QStringLiteral("Hello there, \"wizard\" Merlin.");
    for (const QString& name : voices) {
        SCOPED_TRACE(name.toStdString());
        const SynthesizedSpeech speech = synthesizeWhole(sentence, fliteVoice(name));
        ASSERT_EQ(speech.outcome, SynthesisOutcome::Completed);
        const qint64 ms = millisecondsFromSamples(speech.sampleCount());
        EXPECT_GT(ms, 800);
        EXPECT_LT(ms, 6000);
        ASSERT_EQ(startsOf(speech.words), (QList<int>{0, 6, 14, 22}));
        EXPECT_EQ(sentence.mid(speech.words[2].textStart, speech.words[2].textLength), QStringLiteral("wizard"));
        EXPECT_EQ(sentence.mid(speech.words[3].textStart, speech.words[3].textLength), QStringLiteral("Merlin"));
        // The first word starts at once (its clause's leading pause is cut), the rest in order.
        EXPECT_LT(millisecondsFromSamples(speech.words[0].sample), 100);
        for (qsizetype index = 1; index < speech.words.size(); ++index)
            EXPECT_GT(speech.words[index].sample, speech.words[index - 1].sample);
        EXPECT_LT(speech.words.last().sample, speech.sampleCount());
        ASSERT_FALSE(speech.mouths.isEmpty());
        EXPECT_LE(speech.mouths.last().sample, speech.sampleCount());
    }
}

QString preferredVoice()
{
    const QStringList voices = fliteVoices();
    return voices.contains(QStringLiteral("awb")) ? QStringLiteral("awb") : voices.value(0);
}

// How far `a` from `aFrom` differs from `b` from `bFrom` over `length` samples, relative
// to `b`'s level, at the best of a few samples' shift (the two takes are resampled from
// their own first sample).
double relativeDifference(const QByteArray& a, qint64 aFrom, const QByteArray& b, qint64 bFrom, qint64 length)
{
    const auto* left = reinterpret_cast<const qint16*>(a.constData());
    const auto* right = reinterpret_cast<const qint16*>(b.constData());
    double best = 1e9;
    for (qint64 shift = -2; shift <= 2; ++shift) {
        double difference = 0;
        double level = 0;
        for (qint64 index = 0; index < length; ++index) {
            const double x = left[aFrom + shift + index];
            const double y = right[bFrom + index];
            difference += (x - y) * (x - y);
            level += y * y;
        }
        best = std::min(best, std::sqrt(difference / std::max(level, 1.0)));
    }
    return best;
}

TEST(FliteSynthesis, ALongFirstClauseIsHeardBeforeItIsAllMadeAndJoinsWithoutAGap)
{
    const QString name = preferredVoice();
    if (name.isEmpty())
        GTEST_SKIP() << "no Flite voice is installed";
    const QString clause = QStringLiteral("Remember to take the cake out of the oven at five o'clock this evening.");
    const qsizetype clauseWords = clause.split(u' ').size();
    // The first audio is handed on while most of the clause's words are still to be made.
    SynthesizedSpeech opened;
    qsizetype wordsWithFirstAudio = -1;
    ASSERT_EQ(synthesizeSpeech(clause, fliteVoice(name), [&](SpeechChunk&& chunk) {
                  opened.pcm += chunk.pcm;
                  opened.words += chunk.words;
                  if (wordsWithFirstAudio < 0 && !chunk.pcm.isEmpty())
                      wordsWithFirstAudio = opened.words.size();
                  return true;
              }),
              SynthesisOutcome::Completed);
    ASSERT_EQ(opened.words.size(), clauseWords);
    EXPECT_GE(wordsWithFirstAudio, 1);
    ASSERT_LE(wordsWithFirstAudio, 3);

    // The same clause after another is made whole: from the first word the opening left
    // to it, the opened clause is that very take, on the same marks, with nothing between.
    const QString later = QStringLiteral("Yes. ") + clause;
    const SynthesizedSpeech whole = synthesizeWhole(later, fliteVoice(name));
    ASSERT_EQ(whole.words.size(), clauseWords + 1);
    const qint64 split = opened.words[wordsWithFirstAudio].sample;
    const qint64 wholeSplit = whole.words[wordsWithFirstAudio + 1].sample;
    const qint64 rest = std::min(opened.sampleCount() - split, whole.sampleCount() - wholeSplit) - 4;
    EXPECT_NEAR(opened.sampleCount() - split, whole.sampleCount() - wholeSplit, 4);
    for (qsizetype word = wordsWithFirstAudio; word < clauseWords; ++word)
        EXPECT_NEAR(opened.words[word].sample - split, whole.words[word + 1].sample - wholeSplit, 2);
    const qint64 past = samplesFromMilliseconds(10);
    EXPECT_LT(relativeDifference(opened.pcm, split + past, whole.pcm, wholeSplit + past, rest - past), 0.3);
    // And the opening's words take about the time they take in the whole clause.
    const qint64 openingSamples = split - opened.words[0].sample;
    const qint64 wholeOpeningSamples = wholeSplit - whole.words[1].sample;
    EXPECT_LT(std::abs(openingSamples - wholeOpeningSamples), samplesFromMilliseconds(120));
}

TEST(FliteSynthesis, WhatTheVoiceCannotSayIsSaidByEspeakNeverDropped)
{
    const QStringList voices = fliteVoices();
    if (voices.isEmpty())
        GTEST_SKIP() << "no Flite voice is installed";
    const VoiceSettings voice = fliteVoice(voices.first());
    const QString mixed = QStringLiteral("Hello \u4f60\u597d \U0001F9D9 caf\u00e9 world");
    const SynthesizedSpeech speech = synthesizeWhole(mixed, voice);
    const SynthesizedSpeech plain = synthesizeWhole(QStringLiteral("Hello world"), voice);
    ASSERT_EQ(speech.outcome, SynthesisOutcome::Completed);
    // Every word has its mark, in the order written, on one timeline.
    const QList<int> starts = startsOf(speech.words);
    for (const QString& word : {QStringLiteral("Hello"), QStringLiteral("\u4f60"), QStringLiteral("\U0001F9D9"),
                                QStringLiteral("caf"), QStringLiteral("world")})
        EXPECT_TRUE(starts.contains(int(mixed.indexOf(word)))) << word.toStdString();
    for (qsizetype index = 1; index < speech.words.size(); ++index) {
        EXPECT_GE(speech.words[index].textStart, speech.words[index - 1].textStart);
        EXPECT_GT(speech.words[index].sample, speech.words[index - 1].sample);
    }
    EXPECT_GT(speech.sampleCount(), plain.sampleCount() + samplesFromMilliseconds(1000));
}

TEST(FliteSynthesis, AVoiceThatCannotBeLoadedGivesWayToEspeak)
{
    for (const char* name : {"nosuchvoice", "../../evil", ""}) {
        SCOPED_TRACE(name);
        const SynthesizedSpeech speech = synthesizeWhole(QStringLiteral("Still heard."), fliteVoice(QString::fromLatin1(name)));
        ASSERT_EQ(speech.outcome, SynthesisOutcome::Completed);
        EXPECT_GT(millisecondsFromSamples(speech.sampleCount()), 300);
        EXPECT_EQ(startsOf(speech.words), (QList<int>{0, 6}));
    }
}

TEST(FliteSynthesis, AConsumerCutsItShort)
{
    const QStringList voices = fliteVoices();
    if (voices.isEmpty())
        GTEST_SKIP() << "no Flite voice is installed";
    int chunks = 0;
    const SynthesisOutcome outcome = synthesizeSpeech(
        QStringLiteral("One sentence. And another one, which is never made. And a third."), fliteVoice(voices.first()),
        [&chunks](SpeechChunk&&) { return ++chunks < 2; });
    EXPECT_EQ(outcome, SynthesisOutcome::Cancelled);
    EXPECT_EQ(chunks, 2);
}

} // namespace
