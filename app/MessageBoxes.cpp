// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MessageBoxes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>

#include "base/WindowManagerHints.h"

namespace vellori {

namespace {

// A later box opens down and right of the last one, so the earlier title bar stays in view.
// Reckoned from the client area: the frame's size is known only once the window manager has
// answered, and a move may place either the frame or the client there.
QPoint cascadedFrom(const QWidget& earlier)
{
    return earlier.geometry().topLeft() + QPoint(32, 48);
}

} // namespace

int widthForTitle(const QString& title)
{
    // Title bars draw in a bold face, often larger than the program's own text; the icon and
    // up to four buttons (menu, minimise, maximise, close) share the bar with the title.
    QFont font = QApplication::font();
    font.setBold(true);
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(font.pixelSize(), 13));
    else
        font.setPointSizeF(std::max(font.pointSizeF(), 10.0));
    constexpr int buttonsAndIcon = 5 * 24;
    return QFontMetrics(font).horizontalAdvance(title) * 6 / 5 + buttonsAndIcon;
}

void QtMessageBoxes::show(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);  // user text (an event) is shown as typed
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    prepare(box);
    run(box);
}

void QtMessageBoxes::prepare(QMessageBox& box) const
{
    // A minimised box would hold every window of the program behind it, out of sight.
    keepFromMinimising(box);
    // The box sizes itself to its layout's minimum: a spacer across it sets that minimum.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const QMargins margins = grid->contentsMargins();
        const int room = widthForTitle(box.windowTitle()) - margins.left() - margins.right();
        grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    const QPointer<QMessageBox> last = open_.isEmpty() ? nullptr : open_.last();
    if (!last || !last->isVisible())
        return;
    QPoint place = cascadedFrom(*last);
    if (const QScreen* screen = last->screen()) {
        const QRect area = screen->availableGeometry();
        const QSize size = box.sizeHint().expandedTo(QSize(widthForTitle(box.windowTitle()), 0));
        place.setX(std::clamp(place.x(), area.left(), std::max(area.left(), area.right() - size.width())));
        place.setY(std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
    }
    box.move(place);
}

int QtMessageBoxes::run(QMessageBox& box)
{
    open_.append(&box);
    const int answer = box.exec();
    open_.removeAll(&box);
    open_.removeAll(nullptr);
    return answer;
}

void QtMessageBoxes::dismiss(const QString& title)
{
    // A copy: a box's done() can end a nested run that removes it from the list.
    const QList<QPointer<QMessageBox>> open = open_;
    for (const QPointer<QMessageBox>& box : open)
        if (box && box->windowTitle() == title)
            box->done(QMessageBox::Ok);
}

} // namespace vellori
