// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a speech's text lies in the balloon: wrapped once for the whole text (so words never
// jump between lines while they appear), at most a few lines in view, scrolled so that
// the newest shown word is always among them.

#include <memory>
#include <QFont>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

class QPainter;
class QPointF;
class QTextLayout;

namespace vellori {

class BalloonLayout {
public:
    BalloonLayout(const QString& text, const QFont& font, int maxTextWidth, int maxLines);
    ~BalloonLayout();
    BalloonLayout(const BalloonLayout&) = delete;
    BalloonLayout& operator=(const BalloonLayout&) = delete;

    // The text area: as wide as the widest line, as high as the lines in view.
    QSize textSize() const { return textSize_; }
    int lineCount() const { return int(lineStarts_.size()); }
    int maxLines() const { return maxLines_; }

    // The first line in view while the text's first `shownLength` units are shown.
    int firstVisibleLine(int shownLength) const;
    // What is in view then, line by line (only the shown part of each line).
    QStringList visibleText(int shownLength) const;
    // Draws what is in view with the text area's top-left at `origin`.
    void draw(QPainter& painter, const QPointF& origin, int shownLength) const;

private:
    int lineOf(int position) const;

    QString text_;
    std::unique_ptr<QTextLayout> layout_;
    QList<int> lineStarts_;
    int maxLines_;
    int lineHeight_ = 0;
    QSize textSize_;
};

} // namespace vellori
