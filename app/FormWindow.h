// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The top-level Qt window behind a form: fixed client size, centred and kept in place, the
// default (Enter) and cancel (Esc) buttons, and a close box that asks the form to unload.

#include <functional>
#include <QMainWindow>
#include <QPointer>

#include <QAbstractButton>

namespace vellori {

struct FormDesign {
    enum class Frame { TitleBarWithCloseBox, NoTitleBar, Dialog };

    QString caption;
    int clientWidthTwips = 0;
    int clientHeightTwips = 0;
    quint32 backColor = 0x8000000F;
    Frame frame = Frame::TitleBarWithCloseBox;
    bool inTaskbar = true;
};

class FormWindow final : public QMainWindow {
    Q_OBJECT
public:
    FormWindow(const QString& formName, const FormDesign& design, std::function<void()> closeRequested);

    // Where the controls live; positions are relative to the client area.
    QWidget& client() { return *client_; }

    void setDefaultButton(QAbstractButton* button) { defaultButton_ = button; }
    void setCancelButton(QAbstractButton* button) { cancelButton_ = button; }
    // What a window manager's close request clicks on a window without a close box; the
    // cancel button when none is set. With neither, the request is ignored.
    void setCloseButton(QAbstractButton* button) { closeButton_ = button; }
    void centreOnScreen();
    // The runtime closes the window itself when the form unloads.
    void closeForUnload();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* client_ = nullptr;
    QPointer<QAbstractButton> defaultButton_;
    QPointer<QAbstractButton> cancelButton_;
    QPointer<QAbstractButton> closeButton_;
    bool hasCloseBox_ = true;
    std::function<void()> closeRequested_;
    bool closingForUnload_ = false;
};

} // namespace vellori
