// SPDX-License-Identifier: GPL-3.0-or-later
// Wrapping that keeps runs of blanks: they take room and push words to later lines.

#include <gtest/gtest.h>
#include <QFontDatabase>
#include <QFontMetrics>

#include "app/BlankKeepingPainter.h"

using namespace vellori;

namespace {

// Checks wrapKeepingBlanks against a table of texts and the lines expected of them. One
// parameterised test measures ten characters of the system's fixed-pitch font, wraps each text to
// that width and compares the result.
struct WrapCase {
    const char* name;
    QString text;
    QStringList lines;
};

void PrintTo(const WrapCase& wrapCase, std::ostream* out) { *out << wrapCase.name; }

class WrapKeepingBlanks : public ::testing::TestWithParam<WrapCase> {};

// Ten characters of a fixed-pitch font to a line.
TEST_P(WrapKeepingBlanks, LaysWordsAndBlanksGreedily)
{
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFontMetrics metrics(font);
    // With a font of uneven widths, ten x would not stand for ten characters and the expected
    // lines would mean nothing, so the test stops here.
    ASSERT_EQ(metrics.horizontalAdvance("iiiii"), metrics.horizontalAdvance("MMMMM"));
    EXPECT_EQ(wrapKeepingBlanks(GetParam().text, metrics, metrics.horizontalAdvance(QString(10, 'x'))), GetParam().lines);
}

// In the third case ab and eight of the twelve blanks fill ten places, one blank is in neither
// line, and three begin the next.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapKeepingBlanks,
    ::testing::Values(
        WrapCase{"fits_on_one_line", "aaa bbb", {"aaa bbb"}},
        WrapCase{"word_goes_to_the_next_line", "aaa bbb ccc", {"aaa bbb ", "ccc"}},
        WrapCase{"blanks_fill_the_line_and_go_on", "ab" + QString(12, ' ') + "cd", {"ab" + QString(8, ' '), "   cd"}},
        WrapCase{"a_whole_line_of_blanks", "ab" + QString(20, ' ') + "cd", {"ab" + QString(8, ' '), QString(10, ' '), "cd"}},
        WrapCase{"a_phrase_after_padding_keeps_together", "ab" + QString(12, ' ') + "cd ef gh",
                 {"ab" + QString(8, ' '), "   ", "cd ef gh"}},
        WrapCase{"overlong_word_stands_alone", "abcdefghijklmn x", {"abcdefghijklmn", "x"}},
        WrapCase{"trailing_blanks_kept", "ab   ", {"ab   "}},
        WrapCase{"empty", "", {}}));

} // namespace
