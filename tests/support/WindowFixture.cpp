// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

#include "windows/Alarm.h"
#include "windows/Main_alrm.h"
#include "windows/Remind.h"

namespace vellori::testing {

// Puts the whole set of windows on the fake services and works them as a user would, filling in
// selectors and setting off the click handlers. The runtime is built before the forms that are
// made from it. Arming an alarm goes through choosing one first, and settling clears out what the
// windows have left in the event queue.
WindowFixture::WindowFixture()
    : runtime(services()), forms(runtime, characterFiles)
{
}

WindowFixture::~WindowFixture()
{
    // Runs before the members are destroyed, so pending deletions and events still find the forms
    // and the runtime alive.
    settle();
}

void WindowFixture::settle()
{
    // processEvents() leaves deferred deletions in the queue, so they are sent by hand; going
    // first lets whatever the deletions post run in the same call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void chooseAlarm(Forms& forms, const QStringList& selectors)
{
    forms.mainAlrm().Command1().click();  // "Modify &Alarm"
    Alarm& alarm = forms.alarm();
    // The list must hold at least four entries: they are read by index with no size check.
    alarm.Combo1().setEditText(selectors[0]);
    alarm.Combo2().setEditText(selectors[1]);
    alarm.Combo3().setEditText(selectors[2]);
    alarm.Combo4().setEditText(selectors[3]);
    alarm.Command1_Click();
}

void armAlarm(Forms& forms, const QStringList& selectors)
{
    chooseAlarm(forms, selectors);
    forms.alarm().Command2_Click();
}

void armReminder(Forms& forms, const QStringList& selectors, const QString& eventText)
{
    forms.mainAlrm().mnuRemind_Click();
    Remind& remind = forms.remind();
    remind.Combo4().setEditText(selectors[0]);
    remind.Combo5().setEditText(selectors[1]);
    remind.Combo6().setEditText(selectors[2]);
    remind.Combo7().setEditText(selectors[3]);
    remind.Event1().setText(eventText);
    remind.Command1_Click();
}

bool holdsFocus(QWidget& widget)
{
    QWidget* focused = widget.window()->focusWidget();
    // isAncestorOf() is false for the widget itself, hence the separate comparison; a window with
    // no focus widget gives false.
    return focused && (focused == &widget || widget.isAncestorOf(focused));
}

} // namespace vellori::testing
