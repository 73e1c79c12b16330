// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Form.h"

#include <QTimer>

namespace vellori {

namespace {

// A window the user minimised and the program shows or focuses again comes back in sight;
// a window manager may refuse an activation alone.
void bringOutOfMinimised(QWidget& window)
{
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
}

} // namespace

Form::Form(Runtime& runtime, QString name) : runtime_(runtime), name_(std::move(name)) {}

Form::~Form()
{
    delete window_.data();
}

void Form::load()
{
    if (state_ != State::NotLoaded)
        return;
    state_ = State::Loading;
    window_ = new FormWindow(name_, design(), [this] { runtime_.guard([this] { unload(); }); });
    createControls(*window_);
    window_->centreOnScreen();
    runtime_.formLoaded();
    state_ = State::Loaded;
    Form_Load();
    emit loaded();
}

FormWindow& Form::window()
{
    load();
    return *window_;
}

void Form::show()
{
    load();
    if (state_ == State::Unloading)
        return;  // showing does not stop an unload under way
    bringOutOfMinimised(*window_);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void Form::hide()
{
    setVisible(false);
}

void Form::setVisible(bool visible)
{
    if (visible) {
        show();
        return;
    }
    load();
    window_->hide();
}

bool Form::isVisible() const
{
    return window_ && window_->isVisible();
}

void Form::setEnabled(bool enabled)
{
    window().setEnabled(enabled);
}

bool Form::isEnabled() const
{
    return window_ && window_->isEnabled();
}

void Form::setFocus()
{
    FormWindow& target = window();
    bringOutOfMinimised(target);
    target.raise();
    target.activateWindow();
}

void Form::unload()
{
    if (state_ != State::Loaded)
        return;  // not loaded, still loading, or its own Unload handler is running
    state_ = State::Unloading;
    runtime_.beginUnload();
    struct FinishUnload {
        Form& form;
        ~FinishUnload()
        {
            form.destroyWindow();
            form.state_ = State::NotLoaded;
            form.runtime_.endUnload(true);
        }
    } finish{*this};
    emit unloadStarted();
    Form_Unload();
}

void Form::destroyWindow()
{
    FormWindow* window = window_.data();
    if (!window)
        return;
    // Timers stop now, and the form lets go of its controls (a window with a character
    // drops its requests here); the widgets go once the running handler has returned.
    for (QTimer* timer : window->findChildren<QTimer*>())
        timer->stop();
    forgetControls();
    window->closeForUnload();
    window->hide();
    window->deleteLater();
    window_.clear();
}

} // namespace vellori
