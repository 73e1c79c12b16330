// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HoldGesture.h"

#include <QKeyEvent>
#include <QWidget>

namespace vellori {

namespace {

// Turns a press on a button into a hold that goes on after the button has hidden itself. Event
// filters on the button, the uncovered widget and their window share one state, hold_: the button
// starts a hold, a mouse or keyboard grab brings the release to the uncovered widget, and that
// release or a blocked window ends it. Either way the grab is dropped and hold_ returns to None.
bool isSpace(const QEvent& event)
{
    // The cast is valid only for key events, so callers check the type first.
    const auto& key = static_cast<const QKeyEvent&>(event);
    return key.key() == Qt::Key_Space && !key.isAutoRepeat();
}

} // namespace

HoldGesture::HoldGesture(QWidget& button, QWidget& uncovered)
    : QObject(&button), button_(button), uncovered_(uncovered), window_(button.window())
{
    button_.installEventFilter(this);
    uncovered_.installEventFilter(this);
    window_->installEventFilter(this);
}

bool HoldGesture::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &button_)
        return buttonEvent(*event);
    if (watched == &uncovered_)
        return uncoveredEvent(*event);
    if (watched == window_ && event->type() == QEvent::WindowBlocked)
        cancel();
    return false;
}

void HoldGesture::cancel()
{
    switch (hold_) {
    case Hold::None:
        return;
    case Hold::Mouse:
        uncovered_.releaseMouse();
        break;
    case Hold::Keyboard:
        uncovered_.releaseKeyboard();
        break;
    }
    hold_ = Hold::None;
    emit cancelled();
}

bool HoldGesture::buttonEvent(QEvent& event)
{
    if (hold_ != Hold::None || !button_.isEnabled())
        return false;
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        hold_ = Hold::Mouse;
        emit held();
        // The button hides itself: the release must still find the uncovered widget.
        uncovered_.grabMouse();
        // Swallowed, so the button itself does not go down.
        return true;
    case QEvent::KeyPress:
        if (!isSpace(event))
            return false;
        hold_ = Hold::Keyboard;
        emit held();
        uncovered_.grabKeyboard();
        return true;
    default:
        return false;
    }
}

bool HoldGesture::uncoveredEvent(QEvent& event)
{
    switch (hold_) {
    case Hold::None:
        return false;
    case Hold::Mouse:
        if (event.type() == QEvent::MouseButtonRelease) {
            hold_ = Hold::None;
            uncovered_.releaseMouse();
        }
        return false;  // the uncovered widget's own mouse up ends the peek
    case Hold::Keyboard:
        // Other keys are swallowed during the hold. A held Space may send repeated presses and
        // releases; isSpace() rejects those, so only the real release ends the hold.
        if (event.type() != QEvent::KeyRelease || !isSpace(event))
            return event.type() == QEvent::KeyPress || event.type() == QEvent::KeyRelease;
        hold_ = Hold::None;
        uncovered_.releaseKeyboard();
        emit keyReleased();
        // Comes after keyReleased(), whose slots may first show the hidden button again.
        button_.setFocus();
        return true;
    }
    return false;
}

} // namespace vellori
