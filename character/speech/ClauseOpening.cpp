// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/speech/ClauseOpening.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vellori {

namespace {

// Syllables the opening may synthesise, look-ahead included: a few milliseconds of work,
// as the synthesiser's work before its first sample grows with the length of what it says.
constexpr int openingSyllables = 4;
// A clause this short is made whole at about the cost of an opening.
constexpr int wholeClauseSyllables = 5;

int syllablesIn(const std::vector<std::string_view>& tokens, int count)
{
    int syllables = 0;
    for (int index = 0; index < count; ++index)
        syllables += spokenSyllableEstimate(tokens[size_t(index)]);
    return syllables;
}

} // namespace

int spokenSyllableEstimate(std::string_view token)
{
    int syllables = 0;
    bool inVowels = false;
    qsizetype letters = 0;
    for (size_t index = 0; index < token.size(); ++index) {
        const char character = char(std::tolower(static_cast<unsigned char>(token[index])));
        const bool letter = std::isalpha(static_cast<unsigned char>(character)) != 0;
        const bool vowel = letter && std::strchr("aeiouy", character);
        const bool wordEnds = index + 1 == token.size() || !std::isalpha(static_cast<unsigned char>(token[index + 1]));
        // A vowel group is a syllable, but for a silent e at the end of a word ("take").
        if (vowel && !inVowels && !(character == 'e' && wordEnds && letters > 1 && syllables > 0))
            ++syllables;
        inVowels = vowel;
        letters = letter ? letters + 1 : 0;
        // A digit or a sign is about a syllable or two read aloud ("four", "fifteen", "percent").
        if (std::isdigit(static_cast<unsigned char>(character)) || std::strchr("$%&@#+=", character))
            ++syllables;
    }
    return std::max(syllables, 1);
}

std::optional<ClauseOpening> clauseOpening(const std::vector<std::string_view>& tokens)
{
    const int count = int(tokens.size());
    // The opening says at least one token and looks one ahead, and something must be left.
    if (count < 3 || syllablesIn(tokens, count) <= wholeClauseSyllables)
        return std::nullopt;
    int said = 1;
    while (said + 2 < count && syllablesIn(tokens, said + 2) <= openingSyllables)
        ++said;
    return ClauseOpening{said, said + 1};
}

void SpliceFade::fadeInto(QByteArray& pcm)
{
    const qsizetype total = held_.size() / 2;
    const auto* held = reinterpret_cast<const qint16*>(held_.constData());
    auto* next = reinterpret_cast<qint16*>(pcm.data());
    const qsizetype count = std::min(total - faded_, pcm.size() / 2);
    for (qsizetype index = 0; index < count; ++index, ++faded_) {
        const double weight = (double(faded_) + 0.5) / double(total);
        next[index] = qint16(std::clamp(held[faded_] * (1 - weight) + next[index] * weight, -32768.0, 32767.0));
    }
    if (!holding()) {
        held_.clear();
        faded_ = 0;
    }
}

QByteArray SpliceFade::release()
{
    QByteArray silence(held_.size() - faded_ * 2, '\0');
    fadeInto(silence);
    return silence;
}

} // namespace vellori
