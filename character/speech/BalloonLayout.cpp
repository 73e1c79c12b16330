// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/speech/BalloonLayout.h"

#include <algorithm>
#include <cmath>
#include <QPainter>
#include <QTextLayout>

#include "character/speech/SpeechSynthesis.h"

namespace vellori {

namespace {

// Wraps the whole text once in the constructor, then works out from that fixed layout what is in
// view for a given number of shown UTF-16 units. The constructor records where each line starts;
// lineOf searches those starts and firstVisibleLine turns the newest shown unit into a scroll
// position. visibleText and draw walk the same range of lines and cut the last one at the shown
// length. Nothing is remembered between calls, so the shown length may grow or shrink freely.
QString displayText(const QString& text)
{
    // One for one, so that positions in the spoken text are positions here too.
    QString display = speakableText(text);
    display.replace(u'\n', QChar::LineSeparator);
    display.replace(u'\t', u' ');
    return display;
}

} // namespace

// `text_` is declared before `layout_`, so it is ready when the layout is built from it. At least
// one line is kept in view.
BalloonLayout::BalloonLayout(const QString& text, const QFont& font, int maxTextWidth, int maxLines)
    : text_(displayText(text))
    , layout_(std::make_unique<QTextLayout>(text_, font))
    , maxLines_(std::max(maxLines, 1))
{
    QTextOption option;
    // A word too long for a line (a pasted link, a row of symbols) breaks anywhere.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout_->setTextOption(option);
    layout_->setCacheEnabled(true);

    qreal widest = 0;
    qreal y = 0;
    layout_->beginLayout();
    for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
        // The width decides where this line ends, so it must be set before the next line is
        // created.
        line.setLineWidth(maxTextWidth);
        line.setPosition({0, y});
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
        lineStarts_.append(line.textStart());
    }
    layout_->endLayout();

    lineHeight_ = int(std::ceil(layout_->lineCount() > 0 ? layout_->lineAt(0).height() : 0));
    const int linesInView = std::min(lineCount(), maxLines_);
    // The first line's height, rounded up, stands for each line in view: at 17.2 it counts as 18,
    // and three lines make 54.
    textSize_ = {int(std::ceil(widest)), linesInView * lineHeight_};
}

BalloonLayout::~BalloonLayout() = default;

int BalloonLayout::lineOf(int position) const
{
    // The last line that starts at or before `position`.
    const auto after = std::upper_bound(lineStarts_.cbegin(), lineStarts_.cend(), position);
    return std::max(int(after - lineStarts_.cbegin()) - 1, 0);
}

int BalloonLayout::firstVisibleLine(int shownLength) const
{
    if (shownLength <= 0 || lineStarts_.isEmpty())
        return 0;
    const int newestLine = lineOf(std::min(shownLength, int(text_.size())) - 1);
    return std::max(newestLine - maxLines_ + 1, 0);
}

QStringList BalloonLayout::visibleText(int shownLength) const
{
    QStringList lines;
    const int first = firstVisibleLine(shownLength);
    const int last = std::min(first + maxLines_, lineCount());
    for (int index = first; index < last; ++index) {
        const QTextLine line = layout_->lineAt(index);
        const int end = std::min(line.textStart() + line.textLength(), shownLength);
        // This line has not been reached yet, and later ones start further on still.
        if (end <= line.textStart())
            break;
        lines.append(text_.mid(line.textStart(), end - line.textStart()));
    }
    return lines;
}

void BalloonLayout::draw(QPainter& painter, const QPointF& origin, int shownLength) const
{
    const int first = firstVisibleLine(shownLength);
    const int last = std::min(first + maxLines_, lineCount());
    const qreal top = first < lineCount() ? layout_->lineAt(first).y() : 0;
    for (int index = first; index < last; ++index) {
        const QTextLine line = layout_->lineAt(index);
        const int end = std::min(line.textStart() + line.textLength(), shownLength);
        if (end <= line.textStart())
            break;
        // Reveal the line up to the last shown character; cursor positions keep this right
        // for right-to-left text too.
        const qreal startX = line.cursorToX(line.textStart());
        const qreal endX = line.cursorToX(end);
        const QPointF lineOrigin(origin.x(), origin.y() + line.y() - top);
        const QRectF shown(lineOrigin.x() + std::min(startX, endX), lineOrigin.y(),
                           std::abs(endX - startX), line.height());
        painter.save();
        painter.setClipRect(shown);
        // QTextLine::draw adds the line's own position to the point it is given, so y is taken off
        // first. For a line at 40 with the view's top at 20 and the origin at 0, -20 is passed and
        // the line lands at 20.
        line.draw(&painter, {lineOrigin.x(), lineOrigin.y() - line.y()});
        painter.restore();
    }
}

} // namespace vellori
