// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/engine/FigureWindow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "base/WindowManagerHints.h"
#include "base/AutostartEntry.h"
#include "character/engine/CharacterOptionsMenu.h"
#include "character/engine/MannersMenu.h"
#include "character/engine/ScreenPlacement.h"
#include "character/engine/WorkspacePresence.h"
#include "character/engine/X11FigureSurface.h"

namespace vellori {

FigureWindow::FigureWindow(std::shared_ptr<const CharacterData> character)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , designSize_(character->size)
    , frames_(character)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(designSize_);
    setWindowTitle(character->name);
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        surface_ = X11FigureSurface::forWindow(std::uint32_t(winId()));
    setAttribute(Qt::WA_PaintOnScreen, surface_ != nullptr);
}

FigureWindow::~FigureWindow() = default;

void FigureWindow::showPose(const FigurePose& pose, FrameNeed need)
{
    if (need == FrameNeed::Changed && !frames_.looksChanged(pose, frameRatio()))
        return;
    const FigureFrames::Frame& frame = frames_.show(pose, frameRatio(), devicePixelRatioF());
    setFrame(frame.image, frame.shape);
}

bool FigureWindow::looksChanged(const FigurePose& pose)
{
    return frames_.looksChanged(pose, frameRatio());
}

void FigureWindow::setScale(double scale)
{
    scale_ = scale;
    setFixedSize((QSizeF(designSize_) * scale).toSize());
    frames_.forget();
}

void FigureWindow::setFrame(const QImage& frame, const QRegion& shape)
{
    const bool sameFrame = frame.cacheKey() == frame_.cacheKey();
    frame_ = frame;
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

void FigureWindow::moveEvent(QMoveEvent*)
{
    emit moved();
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

} // namespace vellori
