// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FormWindow.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

#include "app/Design.h"
#include "base/AccessibleInterfaces.h"
#include "base/WindowManagerHints.h"

namespace vellori {

namespace {

bool hasCloseBox(FormDesign::Frame frame)
{
    switch (frame) {
    case FormDesign::Frame::TitleBarWithCloseBox:
    case FormDesign::Frame::Dialog:
        return true;
    case FormDesign::Frame::NoTitleBar:
        return false;
    }
    return false;
}

bool clickIfUsable(QAbstractButton* button)
{
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    button->click();
    return true;
}

Qt::WindowFlags flagsFor(const FormDesign& design)
{
    Qt::WindowFlags flags = Qt::Window | Qt::MSWindowsFixedSizeDialogHint;
    switch (design.frame) {
    case FormDesign::Frame::TitleBarWithCloseBox:
    case FormDesign::Frame::Dialog:
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        break;
    case FormDesign::Frame::NoTitleBar:
        flags |= Qt::FramelessWindowHint;
        break;
    }
    if (!design.inTaskbar)
        flags |= Qt::Tool;
    return flags;
}

} // namespace

FormWindow::FormWindow(const QString& formName, const FormDesign& design,
                       std::function<void()> closeRequested)
    : QMainWindow(nullptr, flagsFor(design)),
      hasCloseBox_(hasCloseBox(design.frame)),
      closeRequested_(std::move(closeRequested))
{
    setObjectName(formName);
    setWindowTitle(design.caption);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Some window managers offer minimising whatever the window asks (openbox draws the
    // button on every titled window), and taskbars minimise the active window on a click on
    // its entry. A window with an entry can be minimised: that entry brings it back. One
    // without would be lost.
    if (!design.inTaskbar)
        keepFromMinimising(*this);

    // A window without a title bar still has its thin fixed border.
    const bool drawnBorder = design.frame == FormDesign::Frame::NoTitleBar;
    auto* frame = new QWidget(this);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(drawnBorder ? 1 : 0, drawnBorder ? 1 : 0, drawnBorder ? 1 : 0, drawnBorder ? 1 : 0);
    layout->setSpacing(0);
    if (drawnBorder) {
        frame->setAutoFillBackground(true);
        QPalette palette = frame->palette();
        palette.setColor(QPalette::Window, Qt::black);
        frame->setPalette(palette);
    }

    client_ = new QWidget(frame);
    client_->setObjectName(QStringLiteral("client"));
    hideDecorationOfChildren(*client_);
    client_->setFixedSize(twipsToPixels(design.clientWidthTwips), twipsToPixels(design.clientHeightTwips));
    setBackColor(*client_, design.backColor);
    layout->addWidget(client_);
    setCentralWidget(frame);
    // The user cannot resize a window; the menu bar adds its own height to the client's.
    QMainWindow::layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void FormWindow::centreOnScreen()
{
    adjustSize();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect area = screen->availableGeometry();
    QRect frame = geometry();
    frame.moveCenter(area.center());
    move(frame.topLeft());
}

void FormWindow::closeForUnload()
{
    closingForUnload_ = true;
    close();
}

void FormWindow::closeEvent(QCloseEvent* event)
{
    if (closingForUnload_) {
        event->accept();
        return;
    }
    // The close box unloads the form; the form closes this window once its handler ran.
    event->ignore();
    if (hasCloseBox_) {
        if (closeRequested_)
            closeRequested_();
        return;
    }
    // A window manager may ask to close a window that shows no close box (Alt+F4, a
    // taskbar): leave it the way its own controls do, so a main window comes back.
    if (!clickIfUsable(closeButton_))
        clickIfUsable(cancelButton_);
}

void FormWindow::showEvent(QShowEvent* event)
{
    // The native window exists now and is not mapped yet: the window manager reads the
    // hints as it takes the window on.
    askForFixedWindow(*this, hasCloseBox_ ? CloseBox::Shown : CloseBox::Absent);
    QMainWindow::showEvent(event);
}

void FormWindow::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && clickIfUsable(defaultButton_))
        return;
    if (key == Qt::Key_Escape && clickIfUsable(cancelButton_))
        return;
    QMainWindow::keyPressEvent(event);
}

} // namespace vellori
