// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One window kind: created unloaded, loaded on first use (controls from their design values,
// then its Load handler), shown, hidden and unloaded with the semantics the windows rely on.

#include <memory>
#include <utility>
#include <QObject>
#include <QPointer>
#include <QString>

#include "app/FormWindow.h"
#include "app/Runtime.h"

namespace vellori {

class Form : public QObject {
    Q_OBJECT
public:
    Form(Runtime& runtime, QString name);
    ~Form() override;

    const QString& name() const { return name_; }
    bool isLoaded() const { return state_ != State::NotLoaded; }

    void load();
    void show();
    void hide();
    void setVisible(bool visible);
    bool isVisible() const;
    void setEnabled(bool enabled);
    bool isEnabled() const;
    void setFocus();
    void unload();

    // The loaded window; referring to it loads the form hidden.
    FormWindow& window();

signals:
    // Raised once the window is loaded, after its own Load handler.
    void loaded();
    // Raised as an unload begins, before the window's own Unload handler.
    void unloadStarted();

protected:
    virtual FormDesign design() const = 0;
    // Creates the controls on the client area; the window owns them.
    virtual void createControls(FormWindow& window) = 0;
    // Forgets the controls and ends what must not outlive the unload; the window that
    // owns them is about to go.
    virtual void forgetControls() = 0;
    virtual void Form_Load() {}
    virtual void Form_Unload() {}

    Runtime& runtime() { return runtime_; }
    Services& services() { return runtime_.services(); }

    // Connects a control's event to a handler that runs inside the runtime's guard.
    template <class Sender, class Signal, class Handler>
    void on(Sender* sender, Signal signal, Handler handler)
    {
        QObject::connect(sender, signal, window_.data(), runtime_.guarded(std::move(handler)));
    }

private:
    enum class State { NotLoaded, Loading, Loaded, Unloading };

    void destroyWindow();

    Runtime& runtime_;
    QString name_;
    State state_ = State::NotLoaded;
    QPointer<FormWindow> window_;
};

} // namespace vellori
