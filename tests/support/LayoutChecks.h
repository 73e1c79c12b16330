// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Layout checks that catch faults instead of restating the design: a control that lies
// outside its window, or a button that another control covers.

#include <QAbstractButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace vellori::testing {

// Each shown control has its middle inside the window, and a click on the middle of
// each shown button reaches that button.
inline void expectControlsReachable(const QWidget& client)
{
    for (QWidget* control : client.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!control->isVisibleTo(&client))
            continue;
        const QPoint middle = control->geometry().center();
        const std::string name = control->objectName().toStdString();
        EXPECT_TRUE(client.rect().contains(middle)) << name << " lies outside its window";
        if (!qobject_cast<QAbstractButton*>(control))
            continue;
        const QWidget* front = client.childAt(middle);
        EXPECT_TRUE(front == control || control->isAncestorOf(front)) << name << " is covered";
    }
}

} // namespace vellori::testing
