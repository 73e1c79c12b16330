#include "character/engine/FigureWindow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVector>

namespace vellori {

FigureWindow::FigureWindow(QSize size)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(size);
    setWindowTitle(QStringLiteral("Merlin"));
}

void FigureWindow::setFrame(const QImage& frame, const QRegion& shape)
{
    frame_ = frame;
    // The shape is what makes him look cut out on a desktop without a compositor.
    if (shape != shape_) {
        shape_ = shape;
        setMask(shape_.isEmpty() ? QRegion(0, 0, 1, 1) : shape_);
    }
    update();
}

void FigureWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QPointF(0, 0), frame_);
}

void FigureWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    dragging_ = false;
    pressPosition_ = event->globalPosition().toPoint();
    pressOffset_ = pressPosition_ - frameGeometry().topLeft();
}

void FigureWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_ || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint global = event->globalPosition().toPoint();
    // A small wobble of the hand is still a click.
    if (!dragging_ && (global - pressPosition_).manhattanLength() < QApplication::startDragDistance())
        return;
    dragging_ = true;
    move(global - pressOffset_);
    emit dragged();
}

void FigureWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    if (!dragging_)
        emit clicked();
    dragging_ = false;
}

void FigureWindow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    const QAction* hide = menu.addAction(QStringLiteral("Hide"));
    const QAction* stopTalking = menu.addAction(QStringLiteral("Stop Talking"));
    const QAction* chosen = menu.exec(event->globalPos());
    if (chosen == hide)
        emit hideRequested();
    else if (chosen == stopTalking)
        emit stopTalkingRequested();
}

QRegion opaqueRegion(const QImage& image)
{
    const qreal ratio = image.devicePixelRatio();
    const int step = std::max(1, int(ratio + 0.5));
    const QImage source = image.format() == QImage::Format_ARGB32_Premultiplied
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = source.width() / step;
    const int height = source.height() / step;
    QVector<QRect> runs;
    // A logical pixel belongs to the shape when any of its device pixels is fairly opaque.
    for (int y = 0; y < height; ++y) {
        int runStart = -1;
        for (int x = 0; x <= width; ++x) {
            bool opaque = false;
            for (int dy = 0; x < width && dy < step && !opaque; ++dy) {
                const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y * step + dy));
                for (int dx = 0; dx < step && !opaque; ++dx)
                    opaque = qAlpha(line[x * step + dx]) > 64;
            }
            if (opaque && runStart < 0)
                runStart = x;
            if (!opaque && runStart >= 0) {
                runs.append(QRect(runStart, y, x - runStart, 1));
                runStart = -1;
            }
        }
    }
    QRegion region;
    region.setRects(runs.constData(), int(runs.size()));
    return region;
}

} // namespace vellori
