// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The character's own window: frameless, on top, outside the taskbar, shaped to the art,
// draggable, with a small context menu. It shows the poses it is given, drawn at its size.

#include <memory>
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QWidget>

#include "character/engine/CharacterOptions.h"
#include "character/engine/FigureFrames.h"

namespace vellori {

class X11FigureSurface;

class FigureWindow : public QWidget {
    Q_OBJECT
public:
    // Titled with the character's name, as his file gives it, and of his design size.
    explicit FigureWindow(std::shared_ptr<const CharacterData> character);
    ~FigureWindow() override;

    void showPose(const FigurePose& pose, FrameNeed need);
    // Whether `pose` would look other than the frame on screen.
    bool looksChanged(const FigurePose& pose);
    // His size: `scale` times his design size, his art drawn afresh at it.
    void setScale(double scale);
    // What the menu shows as set.
    void setOptions(const CharacterOptions& options) { options_ = options; }

signals:
    void clicked();
    // Wherever it came from: his own steps, a drag, or the window manager keeping him in bounds.
    void moved();
    void hideRequested();
    void stopTalkingRequested();
    void optionsChosen(const vellori::CharacterOptions& options);
    void voiceTryRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QPaintEngine* paintEngine() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // `frame` carries its device pixel ratio; `shape` is in logical pixels. The frame on
    // screen given again is not painted again.
    void setFrame(const QImage& frame, const QRegion& shape);
    qreal frameRatio() const { return devicePixelRatioF() * scale_; }
    void applyShape();
    // Writes or removes the autostart entry; says so when that fails.
    void setStartWithDesktop(bool on);

    CharacterOptions options_;
    // On X11 the server keeps the picture and Qt paints nothing; elsewhere Qt paints it.
    std::unique_ptr<X11FigureSurface> surface_;
    QSize designSize_;
    double scale_ = 1.0;
    FigureFrames frames_;
    QImage frame_;
    QRegion shape_;
    QPoint pressOffset_;
    QPoint pressPosition_;
    bool pressed_ = false;
    bool dragging_ = false;
    bool keepAbovePending_ = false;
};

} // namespace vellori
