// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A whole set of windows on fakes: the recording character service, a settable clock,
// recorded message boxes and exits. Each test gets fresh windows.

#include <gtest/gtest.h>
#include <QApplication>
#include <QStringList>

#include "FakeServices.h"
#include "app/Runtime.h"
#include "windows/Forms.h"

namespace vellori::testing {

class WindowFixture : public ::testing::Test, protected FakeServices {
protected:
    WindowFixture();
    ~WindowFixture() override;

    // Lets deferred deletions and posted events run.
    static void settle();

    Runtime runtime;
    Forms forms;
};

// The user's ways to an armed alarm and reminder, from Main_alrm: "Modify &Alarm", the four
// selectors typed (hour, minute, second, AM/PM) and "&Set Alarm"; armAlarm also accepts.
void chooseAlarm(Forms& forms, const QStringList& selectors);
void armAlarm(Forms& forms, const QStringList& selectors);
// Functions > "Set &Reminder", the selectors and the event typed, "&Accept".
void armReminder(Forms& forms, const QStringList& selectors, const QString& eventText);

// Whether the keyboard focus of the widget's window is on it or inside it.
bool holdsFocus(QWidget& widget);

} // namespace vellori::testing
