// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A synthesiser that makes a whole clause before its first sample keeps the listener
// waiting in proportion to the clause. Its first few words are therefore made alone
// first, with a word after them so that they keep the tone of a sentence going on, and
// the whole clause after; the two takes are joined where the first word after the
// opening begins, with a short cross-fade, so that the seam has neither gap nor click.

#include <optional>
#include <string_view>
#include <vector>
#include <QByteArray>

namespace vellori {

struct ClauseOpening {
    int saidTokens = 0;  // the tokens the opening says
    int madeTokens = 0;  // the tokens it synthesises: those and the look-ahead
    friend bool operator==(const ClauseOpening&, const ClauseOpening&) = default;
};

// How many syllables a token is likely to be read with: "take" one, "4:15" three.
int spokenSyllableEstimate(std::string_view token);

// The opening of a clause of these tokens; nothing when the clause is short enough to
// make at once.
std::optional<ClauseOpening> clauseOpening(const std::vector<std::string_view>& tokens);

// Joins the opening's end to the whole clause's take: what is held back of the opening
// fades out while the next take fades in over the same samples (mono 16-bit PCM).
class SpliceFade {
public:
    // Keeps the opening's last samples back, to be faded into what comes next.
    void hold(const QByteArray& pcm) { held_ += pcm; }
    bool holding() const { return faded_ < held_.size() / 2; }
    // Mixes the start of `pcm` with what is held, in place.
    void fadeInto(QByteArray& pcm);
    // What is still held when nothing more comes, faded out.
    QByteArray release();

private:
    QByteArray held_;
    qsizetype faded_ = 0;  // samples of held_ already mixed
};

} // namespace vellori
