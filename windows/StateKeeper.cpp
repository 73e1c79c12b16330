// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/StateKeeper.h"

#include <QLineEdit>

#include "app/Clock.h"
#include "character/CharacterLink.h"
#include "time/TimeText.h"
#include "windows/Alarm.h"
#include "windows/Forms.h"
#include "windows/Main.h"
#include "windows/Main_alrm.h"
#include "windows/Remind.h"
#include "windows/Watch.h"

namespace vellori {

namespace {

QString keptSentence(const QString& what, const QString& time, const Restoration& restoration)
{
    switch (restoration.kind) {
    case Restoration::Kind::Armed:
        return QStringLiteral("I have kept your %1 for %2.").arg(what, time);
    case Restoration::Kind::Missed:
        return QStringLiteral("While I was away, your %1 for %2 was missed on %3. Here it comes, late!")
            .arg(what, time, dateText(restoration.due.date()));
    }
    return QString();
}

// Items lost from a file read otherwise; none named: the whole file was lost.
QString lostSentence(const QStringList& lost)
{
    if (lost.isEmpty())
        return QStringLiteral("I could not read the alarm and reminder I had kept, so I have started afresh.");
    return QStringLiteral("I could not read the %1 I had kept.").arg(lost.join(QStringLiteral(" and the ")));
}

} // namespace

StateKeeper::StateKeeper(Forms& forms, StateStore& store) : forms_(forms), store_(store)
{
    Runtime& runtime = forms_.runtime();
    // Restored once Main has greeted, from the event loop: Main's own show is still under way.
    connect(&forms_.main(), &Form::loaded, this, [this, &runtime] {
        QMetaObject::invokeMethod(this, [this, &runtime] { runtime.guard([this] { restore(); }); },
                                  Qt::QueuedConnection);
    });
    connect(&forms_.alarm(), &Form::loaded, this, &StateKeeper::followAlarm);
    connect(&forms_.remind(), &Form::loaded, this, &StateKeeper::followReminder);
    // Unloading the window discards what it holds, unless the session is what ends.
    connect(&forms_.alarm(), &Form::unloadStarted, this, [this] {
        if (!holding_)
            setAlarm(QString());
    });
    connect(&forms_.remind(), &Form::unloadStarted, this, [this] {
        if (!holding_)
            setReminder(QString());
    });
}

void StateKeeper::restore()
{
    if (std::exchange(restoreDone_, true))
        return;
    const StateStore::Loaded loaded = store_.load();
    if (!loaded.fault.isEmpty()) {
        qWarning("Vellori: the kept alarm and reminder are lost in part or whole: %s", qPrintable(loaded.fault));
        if (CharacterLink* link = voice())
            link->speak(lostSentence(loaded.lost));
    }
    if (!loaded.state.isEmpty())
        restoreItems(loaded.state);
    if (!loaded.fault.isEmpty())
        save();  // replaced, so that it is reported once
}

void StateKeeper::restoreItems(const KeptState& kept)
{
    const QDateTime now = forms_.runtime().services().clock.now();
    const std::optional<Restoration> alarm = restorationOf(kept.alarm, now);
    const std::optional<Restoration> reminder = restorationOf(kept.reminder, now);
    // Known first, so that the windows' fields filling up below change nothing here.
    state_ = kept;
    if (alarm)
        forms_.alarm().restore(*selectionOfArmedTime(kept.alarm.time));
    if (reminder)
        forms_.remind().restore(*selectionOfArmedTime(kept.reminder.time), kept.event);

    // The watch is Main_alrm's: the user goes on there, as after setting an alarm.
    Main& main = forms_.main();
    main.hide();
    main.setEnabled(false);
    Main_alrm& mainAlrm = forms_.mainAlrm();
    mainAlrm.show();
    mainAlrm.setFocus();
    // From the moment each was set, so that one that came round meanwhile rings now.
    mainAlrm.watch().resumeFrom(kept.alarm.armedAt, kept.reminder.armedAt);

    CharacterLink& link = mainAlrm.characterLink();
    if (alarm)
        link.speak(keptSentence(QStringLiteral("alarm"), kept.alarm.time, *alarm));
    if (reminder)
        link.speak(keptSentence(QStringLiteral("reminder"), kept.reminder.time, *reminder));
}

void StateKeeper::followAlarm()
{
    connect(&forms_.alarm().Alrm_tm(), &QLineEdit::textChanged, this, &StateKeeper::setAlarm);
}

void StateKeeper::followReminder()
{
    Remind& remind = forms_.remind();
    connect(&remind.time1(), &QLineEdit::textChanged, this, &StateKeeper::setReminder);
    connect(&remind.Event1(), &QLineEdit::textChanged, this, &StateKeeper::setEvent);
}

void StateKeeper::setAlarm(const QString& time)
{
    if (time == state_.alarm.time)
        return;
    state_.alarm = time.isEmpty() ? KeptItem{} : KeptItem{time, forms_.runtime().services().clock.now()};
    save();
}

void StateKeeper::setReminder(const QString& time)
{
    if (time == state_.reminder.time)
        return;
    if (time.isEmpty()) {
        state_.reminder = KeptItem{};
        state_.event.clear();
    } else {
        state_.reminder = KeptItem{time, forms_.runtime().services().clock.now()};
        // The event text is read when the reminder fires, whenever it was typed.
        state_.event = forms_.remind().Event1().text();
    }
    save();
}

void StateKeeper::setEvent(const QString& event)
{
    if (event == state_.event)
        return;
    state_.event = event;
    if (state_.reminder.isArmed())
        save();
}

void StateKeeper::save()
{
    const QString fault = store_.save(state_);
    const bool wasFailing = std::exchange(saveFailing_, !fault.isEmpty());
    if (fault.isEmpty() || wasFailing)
        return;
    // Said once until a save succeeds again: the alarm still rings in this run, it only
    // would not outlive it, and the file on disk is still the last one that was kept.
    qWarning("Vellori: cannot keep the alarm and reminder: %s", qPrintable(fault));
    if (CharacterLink* link = voice())
        link->speak(QStringLiteral("Your alarm and reminder could not be kept for the next start. They still ring while I am running."));
}

CharacterLink* StateKeeper::voice()
{
    if (forms_.mainAlrm().isLoaded())
        return &forms_.mainAlrm().characterLink();
    if (forms_.main().isLoaded())
        return &forms_.main().characterLink();
    return nullptr;
}

} // namespace vellori
