// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The figure's picture kept by the X server as its window's background. The server then
// repaints him by itself wherever he is uncovered or his outline grows, so a frame costs
// one upload and no expose comes back to wake the program. Qt's own painting would wake
// the program twice a frame while he moves: once to sync its shared image, once for
// the expose that each new outline brings.

#include <cstdint>
#include <memory>
#include <QImage>
#include <QRect>

struct xcb_connection_t;

namespace vellori {

// The device pixels in which `after` differs from `before`; all of `after` when their
// sizes or formats differ, and an empty rectangle when they are the same.
QRect changedRect(const QImage& before, const QImage& after);

class X11FigureSurface {
public:
    // Null unless the application runs on X11 and `window` can take 32-bit pixels as
    // they lie in a premultiplied ARGB image.
    static std::unique_ptr<X11FigureSurface> forWindow(std::uint32_t window);
    ~X11FigureSurface();
    X11FigureSurface(const X11FigureSurface&) = delete;
    X11FigureSurface& operator=(const X11FigureSurface&) = delete;

    // Uploads what changed since the last frame and shows it. `window` is the native
    // window now: it may have been made anew since the last call.
    void present(std::uint32_t window, const QImage& frame);
    // Shows again what the server keeps, where Qt asks for a paint.
    void repaint(const QRect& deviceRect);
    // Exposes are only needed until the window is first shown after a map: Qt learns from
    // them that the window is on screen. After that the server paints by itself.
    void setExposeEvents(bool wanted);

private:
    X11FigureSurface(xcb_connection_t* connection, std::uint32_t window, std::uint8_t depth, std::uint32_t eventMask);
    void bind(std::uint32_t window, QSize size);
    void upload(const QImage& frame, const QRect& rect);
    void releasePixmap();

    xcb_connection_t* connection_;
    std::uint32_t window_;  // the native window now; the pixmap is its background
    std::uint8_t depth_;
    std::uint32_t eventMask_;  // what Qt selected on the window
    std::uint32_t pixmap_ = 0;
    std::uint32_t gc_ = 0;
    QSize pixmapSize_;
    QImage uploaded_;  // what the pixmap holds
};

} // namespace vellori
