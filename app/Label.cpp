#include "app/Label.h"

#include <QMouseEvent>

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
    emit changed();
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
