// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/GraphicalButton.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace vellori {

namespace {

constexpr int captionFlags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;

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

// The caption's font at a size where the caption, wrapped if it must, fits the button: a
// desktop font larger than the layouts' would otherwise cut it.
QFont captionFitting(QFont font, const QString& caption, const QRect& area)
{
    constexpr int smallestLegible = 8;
    if (font.pixelSize() <= 0)
        font.setPixelSize(QFontInfo(font).pixelSize());
    auto fits = [&](const QFont& candidate) {
        const QRect needed = QFontMetrics(candidate).boundingRect(area, captionFlags, caption);
        return needed.width() <= area.width() && needed.height() <= area.height();
    };
    while (!fits(font) && font.pixelSize() > smallestLegible)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

} // namespace

GraphicalButton::GraphicalButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

QRect GraphicalButton::captionArea() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const int inset = style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this) / 2;
    return rect().adjusted(inset, 0, -inset, 0);
}

QFont GraphicalButton::captionFont() const
{
    return captionFitting(font(), text(), captionArea());
}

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

    QRect textArea = captionArea();
    if (sunken)
        textArea.translate(1, 1);
    painter.setFont(captionFont());
    painter.drawItemText(textArea, captionFlags, palette(), isEnabled(), option.text, QPalette::ButtonText);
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
