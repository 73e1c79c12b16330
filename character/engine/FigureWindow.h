// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The character's own window: frameless, on top, outside the taskbar, shaped to the art,
// draggable, with a small context menu. It shows frames it is given and nothing more.

#include <memory>
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QWidget>

#include "character/engine/CharacterOptions.h"

namespace vellori {

class X11FigureSurface;

class FigureWindow : public QWidget {
    Q_OBJECT
public:
    // `title` names the character, as its file does.
    FigureWindow(const QString& title, QSize size);
    ~FigureWindow() override;

    // `frame` carries its device pixel ratio; `shape` is in logical pixels. The frame on
    // screen given again is not painted again.
    void setFrame(const QImage& frame, const QRegion& shape);
    const QImage& shownFrame() const { return frame_; }
    // How many different frames it has been given to show.
    int framesShown() const { return framesShown_; }
    // What the menu shows as set.
    void setOptions(const CharacterOptions& options) { options_ = options; }

signals:
    void clicked();
    void dragged();
    void hideRequested();
    void stopTalkingRequested();
    void optionsChosen(const vellori::CharacterOptions& options);
    void voiceTryRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QPaintEngine* paintEngine() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void applyShape();
    // Writes or removes the autostart entry; says so when that fails.
    void setStartWithDesktop(bool on);

    CharacterOptions options_;
    // On X11 the server keeps the picture and Qt paints nothing; elsewhere Qt paints it.
    std::unique_ptr<X11FigureSurface> surface_;
    QImage frame_;
    int framesShown_ = 0;
    QRegion shape_;
    QPoint pressOffset_;
    QPoint pressPosition_;
    bool pressed_ = false;
    bool dragging_ = false;
    bool keepAbovePending_ = false;
};

// The opaque area of `image` in logical pixels: where the window takes the mouse.
QRegion opaqueRegion(const QImage& image);

} // namespace vellori
