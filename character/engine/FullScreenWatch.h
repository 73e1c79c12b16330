// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Watches whether the desktop's active window is full screen (a video, a game, a
// presentation), from the window-manager hints standard: _NET_ACTIVE_WINDOW on the root
// window and _NET_WM_STATE_FULLSCREEN on that window. It wakes only when one of these
// two properties changes. Without X11, or under a window manager that sets neither, it
// never reports a full-screen window.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QRect>
#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace vellori {

class FullScreenWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit FullScreenWatch(QObject* parent = nullptr);
    ~FullScreenWatch() override;

    // Where the active full-screen window is, in logical pixels; empty when none is.
    std::optional<QRect> fullScreenArea() const { return area_; }

signals:
    void changed();

protected:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void followActiveWindow();
    void update();
    std::optional<QRect> areaOfActive() const;

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t active_ = 0;
    bool activeWasHeard_ = false;  // someone in this program listened to it before us
    std::uint32_t activeAtom_ = 0;
    std::uint32_t stateAtom_ = 0;
    std::uint32_t fullScreenAtom_ = 0;
    std::optional<QRect> area_;
};

} // namespace vellori
