// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace vellori {

void QtMessageBoxes::show(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);  // user text (an event) is shown as typed
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

} // namespace vellori
