// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The X server and window manager as a test sees them: properties the window manager sets,
// where a window really is, a pointer driven by xdotool, and the requests a taskbar sends.

#include <memory>
#include <optional>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

class QWidget;

namespace vellori::testing {

class X11Desktop {
public:
    // Null unless the program runs on X11 with a window manager; starts openbox when none runs.
    static std::unique_ptr<X11Desktop> open();
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    // Waits until the window manager has taken the window on (its allowed actions are set).
    bool waitUntilManaged(QWidget& window);
    QStringList allowedActions(QWidget& window);
    // The window's _NET_WM_STATE as the window manager keeps it: "_NET_WM_STATE_ABOVE", ...
    QStringList states(QWidget& window);
    bool isActive(QWidget& window);
    // Top-left of the client window on the screen, as the server has it now.
    QPoint screenPosition(QWidget& window);
    // Frame extents left, right, top, bottom; zeros when the window manager draws none.
    QList<int> frameExtents(QWidget& window);
    // Presses the left button at from, moves to to in steps and releases, with Alt held if
    // asked; returns once the window manager has handled it all (false: it never answered).
    // The program handles what reaches its own windows in its own time.
    bool drag(QPoint from, QPoint to, bool withAlt);
    // Asks the X server to move the window, from another client, as a pager or a window
    // manager keeping windows in bounds does; true once the window manager has handled it.
    bool moveFromOutside(QWidget& window, QPoint to);
    // A left click at a point of the screen, as the user makes it.
    void click(QPoint at);
    // What a minimise button or a taskbar asks for; true once the window manager has
    // unmapped the window, whether or not the program then shows it again.
    bool minimise(QWidget& window);
    // What a taskbar's click on an iconified window asks for; true once it is mapped again.
    bool activate(QWidget& window);
    bool isViewable(QWidget& window);
    // The title as the window manager shows it (_NET_WM_VISIBLE_NAME), once it has set it.
    QString visibleName(QWidget& window);
    // The title bar the window manager draws above the window, as on the screen.
    QImage titleBar(QWidget& window);
    // What Alt+F4 or a taskbar's close leads to: WM_DELETE_WINDOW sent to the window.
    // Returns once the window has been asked to close (whether it agreed or not), false
    // when the request never reached it.
    bool requestClose(QWidget& window);
    // Waits until the window manager has made `window` the active one.
    bool waitUntilActive(QWidget& window);
    // Waits until the window manager has handled every event and request before this call.
    bool waitForWindowManager();

    // Makes `panel` a dock that keeps `width` pixels at the right edge of the screen for itself.
    void reserveRightEdge(QWidget& panel, int width);
    // The workspace the window manager shows the window on (_NET_WM_DESKTOP); -1 for all.
    std::optional<qint64> workspaceOf(QWidget& window);

private:
    X11Desktop() = default;
    static bool windowManagerRuns();
    qint64 startedWindowManager_ = 0;
};

} // namespace vellori::testing
