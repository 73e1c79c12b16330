// SPDX-License-Identifier: GPL-3.0-or-later
// Where a long first clause's opening ends, and how its end is faded into the take after it.
#include <cstring>
#include <gtest/gtest.h>

#include <QStringList>

#include "character/speech/ClauseOpening.h"

using namespace vellori;

namespace {

// Splits clauses into words to check where an opening is cut off, and feeds short runs of samples
// through SpliceFade to check how two takes are joined. The syllable estimate is tested on its own
// first, then the choice of opening on whole clauses. The fade tests hold the end of one take,
// fade it into the next in place, and release whatever is left over.
std::optional<ClauseOpening> openingOf(const char* clause)
{
    const QStringList words = QString::fromLatin1(clause).split(u' ');
    std::vector<std::string> texts;
    for (const QString& word : words)
        texts.push_back(word.toStdString());
    // The views point into the strings of texts, so they are made after it has stopped growing; a
    // reallocation would move the strings and leave the views dangling.
    std::vector<std::string_view> tokens(texts.begin(), texts.end());
    return clauseOpening(tokens);
}

TEST(ClauseOpening, SyllablesAreEstimatedFromVowelsDigitsAndSigns)
{
    // Each digit counts as one syllable and the colons add none, so "4:15:30" gives 5. A silent
    // final e is not counted in "take", but "the" still gets 1, as does an empty token.
    const std::pair<const char*, int> cases[] = {
        {"take", 1}, {"the", 1}, {"a", 1}, {"Please", 1}, {"Remember", 3}, {"o'clock", 2},
        {"Hello", 2}, {"4:15:30", 5}, {"2026", 4}, {"%", 1}, {"", 1}
    };
    for (const auto& [token, syllables] : cases)
        EXPECT_EQ(spokenSyllableEstimate(token), syllables) << token;
}

TEST(ClauseOpening, ALongClauseOpensWithAFewWordsAndOneLookedAheadTo)
{
    struct Case {
        const char* clause;
        // The first number is the words said in the opening, the second adds the one looked ahead
        // to: "The time" plus "is" gives {2, 3}. No value means the clause is not split, as with
        // "Unbelievably wonderful", where {1, 2} would use up both words.
        std::optional<ClauseOpening> opening;
    };
    const Case cases[] = {
        // Short enough to make at once.
        {"Hello", std::nullopt},
        {"It is time", std::nullopt},
        {"Time for some music", std::nullopt},
        {"Your media stream", std::nullopt},
        // Words up to a few syllables, and the next one looked ahead to.
        {"The time is 4:15:30 PM", ClauseOpening{2, 3}},
        {"Remember to take the cake out of the oven", ClauseOpening{1, 2}},
        {"I am so sorry about that", ClauseOpening{2, 3}},
        // A long first word is said alone; something is always left for the rest.
        {"4:15:30 is now", ClauseOpening{1, 2}},
        {"Unbelievably wonderful", std::nullopt},
    };
    for (const Case& test : cases)
        EXPECT_EQ(openingOf(test.clause), test.opening) << test.clause;
}

QByteArray pcmOf(std::initializer_list<qint16> samples)
{
    QByteArray pcm;
    // Two bytes per sample in the machine's own byte order, which samplesOf reads back the same
    // way.
    for (const qint16 sample : samples)
        pcm.append(reinterpret_cast<const char*>(&sample), 2);
    return pcm;
}

QList<qint16> samplesOf(const QByteArray& pcm)
{
    // The byte count must be even: the list is sized in whole samples, but the copy takes every
    // byte.
    QList<qint16> samples(pcm.size() / 2);
    std::memcpy(samples.data(), pcm.constData(), size_t(pcm.size()));
    return samples;
}

TEST(SpliceFade, TheHeldEndFadesIntoTheNextTakeWhicheverWayItIsCut)
{
    const QByteArray held = pcmOf({1000, 1000, 1000, 1000});
    const QByteArray next = pcmOf({-1000, -1000, -1000, -1000, 500, 600});
    // Over four held samples the old take's weight falls through 0.875, 0.625, 0.375 and 0.125:
    // 1000 * 0.875 - 1000 * 0.125 = 750. The samples after those four pass unchanged.
    const QList<qint16> expected{750, 250, -250, -750, 500, 600};
    // Cuts are in bytes and stay even so that no sample is split: 0 and 12 leave one piece empty,
    // while 2 and 6 end the first piece in the middle of the fade.
    for (const qsizetype cut : {qsizetype(0), qsizetype(2), qsizetype(6), qsizetype(12)}) {
        SCOPED_TRACE(cut);
        SpliceFade splice;
        splice.hold(held.left(4));
        // A second hold adds to the first, so the fade runs over all four samples and not just the
        // last two.
        splice.hold(held.mid(4));
        ASSERT_TRUE(splice.holding());
        QByteArray first = next.left(cut);
        QByteArray second = next.mid(cut);
        splice.fadeInto(first);
        splice.fadeInto(second);
        EXPECT_EQ(samplesOf(first + second), expected);
        EXPECT_FALSE(splice.holding());
        EXPECT_TRUE(splice.release().isEmpty());
    }
}

TEST(SpliceFade, WhatIsHeldFadesOutWhenNothingFollows)
{
    SpliceFade splice;
    splice.hold(pcmOf({1000, 1000, 1000, 1000}));
    QByteArray start = pcmOf({0});
    splice.fadeInto(start);
    // The one sample faded into used up the first weight, so the remaining three carry on down the
    // same slope: 1000 times 0.625, 0.375 and 0.125.
    EXPECT_EQ(samplesOf(splice.release()), (QList<qint16>{625, 375, 125}));
    EXPECT_FALSE(splice.holding());
}

} // namespace
