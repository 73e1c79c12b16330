// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Label.h"

#include <QMouseEvent>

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
