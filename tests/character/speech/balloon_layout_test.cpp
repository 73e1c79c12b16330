// SPDX-License-Identifier: GPL-3.0-or-later
// The balloon's text: wrapped to its width, never more than its lines in view, every word
// shown in turn however long the speech.
#include <QFont>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "character/speech/BalloonLayout.h"

using namespace vellori;

namespace {

// Wraps speeches into a box of fixed width and line count, then reveals them word by word to see
// which lines are in view. The long speeches run through one parameterised test, which follows the
// first visible line from the top of the text to its last screenful. Separate tests cover text
// that needs no scrolling, a word wider than the box and line breaks in the text.
constexpr int maxWidth = 240;
constexpr int maxLines = 4;

QFont testFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(10);
    return font;
}

const QString helpSpeech = QStringLiteral(
    "Welcome to Vellori! I am Merlin, your assistant. Use the menus above to set an alarm, "
    "a reminder or to play your favourite media. Press the buttons and I will read you the "
    "date and the time. Have a magical day!");

QString noteSpeech()
{
    // The trailing space keeps the last word of one repeat apart from the first word of the next.
    return QStringLiteral(
               "This program was written as a small experiment with a talking character. "
               "It keeps one alarm and one reminder, reads the date and the time aloud, plays "
               "media files and reads out anything you type. ")
        .repeated(3);
}

QString pageSpeech()
{
    // The sentence is 63 characters long, so 160 repeats make 10080, enough to cut to exactly
    // 10000. The cut falls inside a word, so the text ends in "sta".
    return QStringLiteral("Every page of the old spell book speaks of stars and of moons. ")
        .repeated(160)
        .left(10'000);
}

class LongBalloonText : public testing::TestWithParam<QString> {};

TEST_P(LongBalloonText, ShowsEveryWordInTurnWithinTheLines)
{
    const QString text = GetParam();
    const BalloonLayout layout(text, testFont(), maxWidth, maxLines);
    EXPECT_LE(layout.textSize().width(), maxWidth);
    // The line height is measured from a one-line layout, since it depends on the font the system
    // supplies.
    const int lineHeight = BalloonLayout(QStringLiteral("Hi"), testFont(), maxWidth, maxLines)
                               .textSize().height();
    EXPECT_EQ(layout.textSize().height(), maxLines * lineHeight);
    ASSERT_GT(layout.lineCount(), maxLines) << "the text should need scrolling";

    int previousFirstLine = 0;
    const QRegularExpression wordPattern(QStringLiteral("\\S+"));
    for (const QRegularExpressionMatch& word : wordPattern.globalMatch(text)) {
        // The end of the word as a count of characters from the start of the text, which is how
        // much of the speech is shown once this word is reached.
        const int shownLength = int(word.capturedEnd());
        const QStringList visible = layout.visibleText(shownLength);
        ASSERT_LE(visible.size(), maxLines);
        // What is in view is the shown text's tail, whole lines up to the newest word.
        const QString inView = visible.join(QString());
        // Joining with nothing between the lines works because each line must keep the space it
        // was wrapped at: "one " and "two" give back "one two", while trimmed lines would give
        // "onetwo".
        ASSERT_TRUE(text.left(shownLength).endsWith(inView)) << inView.toStdString();
        ASSERT_TRUE(inView.endsWith(word.captured())) << word.captured().toStdString();
        const int firstLine = layout.firstVisibleLine(shownLength);
        ASSERT_GE(firstLine, previousFirstLine) << "scrolled back";
        previousFirstLine = firstLine;
    }
    EXPECT_EQ(previousFirstLine, layout.lineCount() - maxLines);
}

INSTANTIATE_TEST_SUITE_P(Speeches, LongBalloonText,
                         testing::Values(helpSpeech, noteSpeech(), pageSpeech()));

TEST(BalloonLayout, ShortTextFitsItsOwnSize)
{
    const BalloonLayout layout(QStringLiteral("Hi!"), testFont(), maxWidth, maxLines);
    EXPECT_EQ(layout.lineCount(), 1);
    // The size follows the text and does not fill up to maxWidth.
    EXPECT_LT(layout.textSize().width(), 60);
    EXPECT_EQ(layout.visibleText(0), QStringList());
    EXPECT_EQ(layout.visibleText(3), QStringList{"Hi!"});
}

TEST(BalloonLayout, BreaksWordsTooLongForALineAndKeepsLineBreaks)
{
    // There is no space to wrap at, so the run has to be broken between letters to stay within the
    // width.
    const BalloonLayout unbroken(QString(400, u'W'), testFont(), maxWidth, maxLines);
    EXPECT_LE(unbroken.textSize().width(), maxWidth);
    EXPECT_GT(unbroken.lineCount(), 4);

    const BalloonLayout lines(QStringLiteral("one\ntwo\nthree"), testFont(), maxWidth, maxLines);
    EXPECT_EQ(lines.lineCount(), 3);
    // 13 is the whole length, 3 + 1 + 3 + 1 + 5, with each line break counted as one character.
    EXPECT_EQ(lines.visibleText(13).size(), 3);
}

} // namespace
