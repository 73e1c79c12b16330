// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/engine/FigureWindow.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QVector>
#include <QWindow>

#include "base/WindowManagerHints.h"
#include "base/AutostartEntry.h"
#include "character/engine/CharacterOptionsMenu.h"
#include "character/engine/MannersMenu.h"
#include "character/engine/ScreenPlacement.h"
#include "character/engine/WorkspacePresence.h"
#include "character/engine/X11FigureSurface.h"

namespace vellori {

FigureWindow::FigureWindow(const QString& title, QSize size)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(size);
    setWindowTitle(title);
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        surface_ = X11FigureSurface::forWindow(std::uint32_t(winId()));
    setAttribute(Qt::WA_PaintOnScreen, surface_ != nullptr);
}

FigureWindow::~FigureWindow() = default;

void FigureWindow::setFrame(const QImage& frame, const QRegion& shape)
{
    const bool sameFrame = frame.cacheKey() == frame_.cacheKey();
    frame_ = frame;
    framesShown_ += sameFrame ? 0 : 1;
    // The picture first: where the outline grows, the server fills in the new one.
    if (surface_ && !sameFrame)
        surface_->present(std::uint32_t(winId()), frame_);
    if (shape != shape_) {
        shape_ = shape;
        applyShape();
    }
    if (!sameFrame && !surface_)
        update();
}

void FigureWindow::applyShape()
{
    // The shape is what makes him look cut out on a desktop without a compositor. It is
    // set on the native window alone: as a widget mask it would also clip every paint to
    // hundreds of rectangles, and a frame would be blended span by span instead of copied.
    if (QWindow* handle = windowHandle())
        handle->setMask(shape_.isEmpty() ? QRegion(0, 0, 1, 1) : shape_);
}

void FigureWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    applyShape();  // the native window may be new, and it maps after this
    if (windowHandle()) {
        showOnAllWorkspaces(*windowHandle());
        keepOutOfTaskbarAndPager(*windowHandle());
    }
    if (surface_)
        surface_->setExposeEvents(true);
    if (!keepAbovePending_ && windowHandle())
        windowHandle()->installEventFilter(this);
    keepAbovePending_ = true;
}

bool FigureWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Once the window manager has mapped him, on top is asked again: a window withdrawn
    // and mapped in quick succession can lose what was set before the map.
    if (watched == windowHandle() && event->type() == QEvent::Expose && keepAbovePending_ && windowHandle()->isExposed()) {
        keepAbovePending_ = false;
        requestKeepAbove(*windowHandle());
        showOnAllWorkspaces(*windowHandle());
        keepOutOfTaskbarAndPager(*windowHandle());
        if (surface_)
            surface_->setExposeEvents(false);
    }
    return QWidget::eventFilter(watched, event);
}

QPaintEngine* FigureWindow::paintEngine() const
{
    return surface_ ? nullptr : QWidget::paintEngine();
}

void FigureWindow::paintEvent(QPaintEvent*)
{
    // A grab renders into a picture of its own, and that is painted as anywhere else.
    // Qt asks only when the window maps: showing all of it again costs the server little.
    if (surface_ && !redirected(nullptr))
        return surface_->repaint(frame_.rect());
    // The frame covers the whole window, clear pixels included: one copy, no blend.
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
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
    // However far the hand goes, enough of him stays on a screen to be taken again.
    move(keepHalfOnScreen(QRect(global - pressOffset_, size()), availableScreens()));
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
    menu.addSeparator();
    addOptionEntries(menu, options_, [this](const CharacterOptions& options) { emit optionsChosen(options); },
                     [this] { emit voiceTryRequested(); });
    menu.addSeparator();
    addMannerEntries(menu, options_,
                     {.optionsChosen = [this](const CharacterOptions& options) { emit optionsChosen(options); },
                      .startsWithDesktop = AutostartEntry::isOn(),
                      .startWithDesktopChosen = [this](bool on) { setStartWithDesktop(on); }});
    const QAction* chosen = menu.exec(event->globalPos());
    if (chosen == hide)
        emit hideRequested();
    else if (chosen == stopTalking)
        emit stopTalkingRequested();
}

void FigureWindow::setStartWithDesktop(bool on)
{
    const QString problem = AutostartEntry(QCoreApplication::applicationFilePath()).setOn(on);
    if (!problem.isEmpty())
        QMessageBox::warning(nullptr, windowTitle(), problem);
}

namespace {

// The device pixels [first, last) that logical pixel `index` covers at `ratio`; at a
// fractional ratio neighbours share a device pixel, so none is left out.
std::pair<int, int> devicePixelsOf(int index, qreal ratio, int limit)
{
    const int first = int(std::floor(index * ratio));
    const int last = int(std::ceil((index + 1) * ratio));
    return {std::min(first, limit), std::min(std::max(last, first + 1), limit)};
}

// Marks each device column that is fairly opaque in any of the device rows [top, bottom).
void markOpaqueColumns(const QImage& source, int top, int bottom, std::vector<quint8>& marks)
{
    quint8* __restrict columns = marks.data();
    const size_t width = marks.size();
    std::fill_n(columns, width, quint8(0));
    for (int row = top; row < bottom; ++row) {
        const QRgb* __restrict line = reinterpret_cast<const QRgb*>(source.constScanLine(row));
        for (size_t column = 0; column < width; ++column)
            columns[column] |= quint8((line[column] >> 24) > 64);
    }
}

} // namespace

QRegion opaqueRegion(const QImage& image)
{
    const qreal ratio = image.devicePixelRatio();
    const QImage source = image.format() == QImage::Format_ARGB32_Premultiplied
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = int(std::ceil(source.width() / ratio - 0.001));
    const int height = int(std::ceil(source.height() / ratio - 0.001));
    std::vector<std::pair<int, int>> columns(size_t(std::max(0, width)));
    for (int x = 0; x < width; ++x)
        columns[size_t(x)] = devicePixelsOf(x, ratio, source.width());
    QVector<QRect> runs;
    std::vector<quint8> opaqueColumns(size_t(source.width()));
    // A logical pixel belongs to the shape when any of its device pixels is fairly opaque.
    for (int y = 0; y < height; ++y) {
        const auto [top, bottom] = devicePixelsOf(y, ratio, source.height());
        markOpaqueColumns(source, top, bottom, opaqueColumns);
        int runStart = -1;
        for (int x = 0; x <= width; ++x) {
            bool opaque = false;
            if (x < width) {
                const auto [first, last] = columns[size_t(x)];
                opaque = std::any_of(opaqueColumns.begin() + first, opaqueColumns.begin() + last, [](quint8 o) { return o != 0; });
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
