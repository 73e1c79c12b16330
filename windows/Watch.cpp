// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/Watch.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/BidiIsolation.h"
#include "app/Clock.h"
#include "app/DesktopNotifications.h"
#include "app/Label.h"
#include "app/MessageBoxes.h"
#include "audio/AlarmBell.h"
#include "base/DataFolders.h"
#include "character/CharacterLink.h"
#include "state/KeptState.h"
#include "time/TimeText.h"
#include "windows/Alarm.h"
#include "windows/Forms.h"
#include "windows/Main_alrm.h"
#include "windows/Remind.h"

namespace vellori {

QString alarmSoundPath()
{
    return DataFolders::current().filePath(QStringLiteral("alarm.wav"));
}

void Watch::Label7_Change()
{
    Main_alrm& main = forms_.mainAlrm();
    const QString shownTime = main.Label7().caption();
    const QDateTime now = forms_.runtime().services().clock.now();
    const QString alarmText = forms_.alarm().Alrm_tm().text();
    if (alarmTime_.cameRound(alarmText, shownTime, now)) {
        // The reminder is not compared now; its span stays open until the next change.
        announceAlarm(alarmText, shownTime);
        return;
    }
    const QString reminderText = forms_.remind().time1().text();
    if (reminderTime_.cameRound(reminderText, shownTime, now))
        announceReminder(reminderText);
}

void Watch::announceAlarm(const QString& alarmText, const QString& shownTime)
{
    Main_alrm& main = forms_.mainAlrm();
    CharacterLink& character = main.characterLink();
    character.play(QStringLiteral("Announce"));
    character.speak(QStringLiteral("You had set the alarm for: ") + alarmText +
                    QStringLiteral(". And the time now is : ") + shownTime);
    main.Timer2().start();
    main.Command1().setText(QStringLiteral("Set Alarm"));
    main.Label8().setCaption(QStringLiteral("Alarm Not Set"));
    // Rung once is done: left armed it would ring again at the same time tomorrow.
    forms_.alarm().disarm();
}

void Watch::announceReminder(const QString& reminderText)
{
    Remind& remind = forms_.remind();
    const QString eventText = isolatedTyped(remind.Event1().text());
    // Disarmed at once, so the ticks behind its box cannot fire it again.
    remind.time1().clear();
    CharacterLink& character = forms_.mainAlrm().characterLink();
    character.play(QStringLiteral("GetAttention"));
    character.play(QStringLiteral("GetAttentionReturn"));
    // The time that was set, which a late tick (a skipped second, a suspend) no longer shows.
    character.speak(QStringLiteral("You had set the VLR Reminder for: ") + reminderText + QStringLiteral(".") +
                    QStringLiteral(" This call is to remind you of: ") + eventText + QStringLiteral("!"));
    const QString boxText = eventText + QStringLiteral("!");
    const QString boxTitle = QStringLiteral("VLR Reminder Service");
    // The box says it only on this workspace; the notification reaches a user on another.
    forms_.runtime().services().notifications.notify(boxTitle, boxText);
    Forms& forms = forms_;
    showAfterTick(boxText, boxTitle, [&forms] {
        // A reminder window unloaded behind the box has nothing left to reset.
        if (!forms.remind().isLoaded())
            return;
        forms.remind().resetSelectors();
        forms.remind().Event1().clear();
    });
}

void Watch::showAfterTick(const QString& text, const QString& title, std::function<void()> afterDismissed)
{
    // A box's modal loop run inside the clock's tick would hold that timer, and with it
    // the clock, the alarm and the ring, until the user dismisses it.
    Runtime& runtime = forms_.runtime();
    QMetaObject::invokeMethod(
        &forms_.mainAlrm().window(),
        [&runtime, text, title, afterDismissed] {
            runtime.guard([&] {
                runtime.services().messageBoxes.show(text, title);
                afterDismissed();
            });
        },
        Qt::QueuedConnection);
}

namespace {

const QString ringText = QStringLiteral("Alarm Ringing !!!");
const QString ringTitle = QStringLiteral("VLR Alarm Triggered....");
constexpr int snoozeSeconds = 5 * 60;

// The notification's Stop, Snooze or its dismissal does what the box's OK does, and closes
// the box; Snooze arms the alarm again, which keeps it through a crash like any alarm.
void answerRing(Forms& forms, RingAnswer answer)
{
    if (!forms.mainAlrm().isLoaded())
        return;
    forms.mainAlrm().alarmBell().silence();
    switch (answer) {
    case RingAnswer::Snooze: {
        const QTime again = forms.runtime().services().clock.now().time().addSecs(snoozeSeconds);
        const QString text = clockText(QTime(again.hour(), again.minute(), again.second()));
        if (const std::optional<TimeOfDaySelection> selection = selectionOfArmedTime(text)) {
            forms.alarm().restore(*selection);
            forms.mainAlrm().characterLink().speak(QStringLiteral("I will ring again at ") + text + QStringLiteral("."));
        }
        break;
    }
    case RingAnswer::Stop:
    case RingAnswer::Dismissed:
        break;
    }
    forms.runtime().services().messageBoxes.dismiss(ringTitle);
}

} // namespace

void Watch::Timer2_Timer()
{
    Forms& forms = forms_;
    Main_alrm& main = forms.mainAlrm();
    // Stopped before the box: its modal loop would otherwise ring again every 1.5 s.
    main.Timer2().stop();
    // The bell repeats until the box is dismissed; a sound that cannot play rings a tone.
    main.alarmBell().ring(alarmSoundPath());
    const Services& services = forms.runtime().services();
    Runtime& runtime = forms.runtime();
    services.notifications.notifyRing(ringTitle, ringText, [&forms, &runtime](RingAnswer answer) {
        runtime.guard([&] { answerRing(forms, answer); });
    });
    services.messageBoxes.show(ringText, ringTitle);
    services.notifications.endRing();
    // A main window unloaded behind the box took its bell with it.
    if (forms.mainAlrm().isLoaded())
        forms.mainAlrm().alarmBell().silence();
}

void Watch::resumeFrom(const QDateTime& alarmArmedAt, const QDateTime& reminderArmedAt)
{
    if (alarmArmedAt.isValid())
        alarmTime_.resumeFrom(alarmArmedAt);
    if (reminderArmedAt.isValid())
        reminderTime_.resumeFrom(reminderArmedAt);
}

void Watch::Command3_MouseDown()
{
    Main_alrm& main = forms_.mainAlrm();
    main.Command3().setVisible(false);
    main.Label8().setCaption(forms_.alarm().Alrm_tm().text());
}

void Watch::Label8_MouseUp()
{
    Main_alrm& main = forms_.mainAlrm();
    main.Command3().setVisible(true);
}

} // namespace vellori
