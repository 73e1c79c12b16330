// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Label.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include "app/Design.h"

namespace vellori {

Label::Label(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);  // captions may hold typed text: never rich text
}

void Label::setCaption(const QString& caption)
{
    if (caption == text())
        return;
    setText(caption);
    if (autoSize_)
        adjustSize();
    fitCaption();
    emit changed();
}

void Label::setShrinkToFit(const QFont& font)
{
    fullSizeFont_ = font;
    setWordWrap(false);
    fitCaption();
}

void Label::fitCaption()
{
    if (!fullSizeFont_)
        return;
    // The frame and the text's own margin take their share of the box.
    const QSize room = contentsRect().size() - QSize(2 * margin() + 2, 2 * margin());
    const QFont fitted = fontFitting(*fullSizeFont_, text(), room);
    // Setting even an equal font makes the label lay its text out again: the clock's label
    // would do it every second for nothing.
    if (fitted != font() || !testAttribute(Qt::WA_SetFont))
        setFont(fitted);
}

void Label::setAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    if (autoSize_) {
        setWordWrap(false);
        adjustSize();
    }
}

void Label::paintEvent(QPaintEvent* event)
{
    // A new caption repaints only inside the frame. QLabel would draw the whole frame anyway,
    // clipped away to nothing: a sixth of what the clock's label cost each second.
    if (!paintsCaptionAlone(event->rect())) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    const Qt::LayoutDirection direction = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags = int(QStyle::visualAlignment(direction, alignment())) | Qt::TextExpandTabs |
                      (wordWrap() ? Qt::TextWordWrap : 0) |
                      (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    style()->drawItemText(&painter, captionRect(), flags, option.palette, isEnabled(), text(), foregroundRole());
}

// Plain text the way QLabel draws it without a text document: no selection, focus, buddy or
// style sheet. A label showing a picture has no text. Anything else goes to QLabel whole.
bool Label::paintsCaptionAlone(const QRect& dirty) const
{
    return frameWidth() > 0 && contentsRect().contains(dirty) && textFormat() == Qt::PlainText &&
           !(textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)) &&
           focusPolicy() == Qt::NoFocus && !buddy() && !text().isEmpty() && styleSheet().isEmpty() &&
           qApp->styleSheet().isEmpty();
}

// The contents less the margin, and the indent QLabel gives text inside a frame.
QRect Label::captionRect() const
{
    QRect rect = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int indentation = indent() >= 0 ? indent() : fontMetrics().horizontalAdvance(u'x') / 2 - margin();
    if (indentation <= 0)
        return rect;
    const Qt::LayoutDirection direction = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const Qt::Alignment align = QStyle::visualAlignment(direction, alignment());
    if (align & Qt::AlignLeft)
        rect.setLeft(rect.left() + indentation);
    if (align & Qt::AlignRight)
        rect.setRight(rect.right() - indentation);
    if (align & Qt::AlignTop)
        rect.setTop(rect.top() + indentation);
    if (align & Qt::AlignBottom)
        rect.setBottom(rect.bottom() - indentation);
    return rect;
}

void Label::mousePressEvent(QMouseEvent* event)
{
    pressed_ = true;
    emit mouseDown();
    event->accept();
}

void Label::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = pressed_;
    pressed_ = false;
    emit mouseUp();
    if (wasPressed && rect().contains(event->position().toPoint()))
        emit clicked();
    event->accept();
}

} // namespace vellori
