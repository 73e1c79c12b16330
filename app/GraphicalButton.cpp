// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/GraphicalButton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace vellori {

namespace {

// A flat face in the button's own colour with a one-pixel bevel: the style's gradient
// would wash the stored colour out.
void drawFace(QPainter& painter, const QRect& rect, const QColor& face, bool sunken)
{
    painter.fillRect(rect, face);
    const QColor light = face.lighter(140);
    const QColor dark = face.darker(160);
    const QColor topLeft = sunken ? dark : light;
    const QColor bottomRight = sunken ? light : dark;
    painter.setPen(topLeft);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

} // namespace

GraphicalButton::GraphicalButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

void GraphicalButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const bool sunken = isDown() || isChecked();
    if (showsBackColor_)
        drawFace(painter, rect(), palette().color(QPalette::Button), sunken);
    else
        painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const int inset = style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this) / 2;
    QRect textArea = rect().adjusted(inset, 0, -inset, 0);
    if (sunken)
        textArea.translate(1, 1);
    painter.drawItemText(textArea, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, palette(), isEnabled(),
                         option.text, QPalette::ButtonText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(3, 3, -3, -3);
        focus.backgroundColor = palette().color(QPalette::Button);
        // The mark shows from the start, not only once the keyboard has moved the focus.
        focus.state |= QStyle::State_KeyboardFocusChange;
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

} // namespace vellori
