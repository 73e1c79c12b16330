// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BlankKeepingPainter.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <utility>

#include "app/Label.h"

namespace vellori {

namespace {

QString withoutTrailingBlanks(QString line)
{
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    return line;
}

// Words, and each blank on its own.
QStringList tokens(const QString& text)
{
    QStringList result;
    QString word;
    for (const QChar character : text) {
        if (character != QLatin1Char(' ')) {
            word.append(character);
            continue;
        }
        if (!word.isEmpty())
            result.append(std::exchange(word, QString()));
        result.append(QStringLiteral(" "));
    }
    if (!word.isEmpty())
        result.append(word);
    return result;
}

// Phrases (words joined by single blanks), and each blank of the runs that pad them apart.
QStringList phrasesAndPadding(const QString& text)
{
    QStringList result;
    QString phrase;
    qsizetype index = 0;
    while (index < text.size()) {
        if (text[index] != QLatin1Char(' ')) {
            phrase.append(text[index++]);
            continue;
        }
        qsizetype runEnd = index;
        while (runEnd < text.size() && text[runEnd] == QLatin1Char(' '))
            ++runEnd;
        if (runEnd - index == 1 && !phrase.isEmpty() && runEnd < text.size()) {
            phrase.append(QLatin1Char(' '));
            index = runEnd;
            continue;
        }
        if (!phrase.isEmpty())
            result.append(std::exchange(phrase, QString()));
        for (; index < runEnd; ++index)
            result.append(QStringLiteral(" "));
    }
    if (!phrase.isEmpty())
        result.append(phrase);
    return result;
}

// A blank that fits joins the line; one that does not ends the line and is dropped.
// False when `token` is not a blank.
bool layBlank(const QString& token, const QFontMetrics& metrics, int width, QStringList& lines, QString& line)
{
    if (token != QLatin1String(" "))
        return false;
    if (metrics.horizontalAdvance(line + token) <= width)
        line.append(token);
    else
        lines.append(std::exchange(line, QString()));
    return true;
}

void layWordByWord(const QString& phrase, const QFontMetrics& metrics, int width, QStringList& lines, QString& line)
{
    for (const QString& token : tokens(phrase)) {
        if (layBlank(token, metrics, width, lines, line))
            continue;
        const bool fits = metrics.horizontalAdvance(line + token) <= width;
        if (!fits && !line.isEmpty())
            lines.append(std::exchange(line, QString()));
        line.append(token);
    }
}

} // namespace

QStringList wrapKeepingBlanks(const QString& text, const QFontMetrics& metrics, int width)
{
    QStringList lines;
    QString line;
    for (const QString& token : phrasesAndPadding(text)) {
        if (layBlank(token, metrics, width, lines, line))
            continue;
        const bool fits = metrics.horizontalAdvance(line + token) <= width;
        // A phrase that padding left at a line's end reads better whole on the next line.
        const bool fitsALine = metrics.horizontalAdvance(token) <= width;
        if (!fits && fitsALine && !line.isEmpty())
            lines.append(std::exchange(line, QString()));
        layWordByWord(token, metrics, width, lines, line);
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

BlankKeepingPainter::BlankKeepingPainter(Label& label) : QObject(&label), label_(label) {}

void BlankKeepingPainter::install(Label& label)
{
    label.installEventFilter(new BlankKeepingPainter(label));
}

bool BlankKeepingPainter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &label_ || event->type() != QEvent::Paint)
        return false;
    paint();  // the background is already filled; the label's own text drawing is skipped
    return true;
}

void BlankKeepingPainter::paint()
{
    QPainter painter(&label_);
    painter.setFont(label_.font());
    painter.setPen(label_.palette().color(QPalette::WindowText));
    const QFontMetrics metrics(label_.font());
    const QRect area = label_.contentsRect();
    int baseline = area.top() + metrics.ascent();
    for (const QString& line : wrapKeepingBlanks(label_.text(), metrics, area.width())) {
        int x = area.left();
        if (label_.alignment() & Qt::AlignHCenter) {
            // Trailing blanks only decide where a line ends; they do not shift it.
            x += (area.width() - metrics.horizontalAdvance(withoutTrailingBlanks(line))) / 2;
        }
        painter.drawText(x, baseline, line);
        baseline += metrics.lineSpacing();
    }
}

} // namespace vellori
