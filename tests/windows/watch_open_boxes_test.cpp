// SPDX-License-Identifier: GPL-3.0-or-later
// The watch on its real timers while real message boxes are open: the clock, the alarm,
// the reminder and the ring go on behind any box, and nothing fires twice.

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "FakeServices.h"
#include "WindowFixture.h"
#include "app/Label.h"
#include "app/Runtime.h"
#include "windows/Alarm.h"
#include "windows/Forms.h"
#include "windows/Main_alrm.h"
#include "windows/Remind.h"

namespace vellori::testing {
namespace {

// Wall time that runs from a chosen start at the real pace.
class RunningClock final : public Clock {
public:
    explicit RunningClock(const QDateTime& start) : start_(start) { elapsed_.start(); }
    QDateTime now() const override { return start_.addMSecs(elapsed_.elapsed()); }

private:
    QDateTime start_;
    QElapsedTimer elapsed_;
};

// One box as it was seen: what it said, which boxes lay under it, the clock texts shown
// while it was open.
struct SeenBox {
    QString title;
    QString text;
    QStringList openUnder;
    QStringList clockWhileOpen;
};

QList<QMessageBox*> openBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            boxes.append(box);
    return boxes;
}

// Plays the user: notes every box and the clock behind it, and presses OK on the box in
// front once it has stood open for a while.
class BoxUser : public QObject {
public:
    BoxUser(Label& clockLabel, int openMilliseconds) : clockLabel_(clockLabel), openMilliseconds_(openMilliseconds)
    {
        connect(&poll_, &QTimer::timeout, this, [this] { look(); });
        poll_.start(20);
    }
    std::vector<SeenBox> seen;

private:
    struct OpenBox {
        QPointer<QMessageBox> box;  // gone with the end of its modal loop
        size_t seenIndex;
        QElapsedTimer openFor;
    };

    void look()
    {
        std::erase_if(open_, [](const OpenBox& open) { return !open.box || !open.box->isVisible(); });
        for (QMessageBox* box : openBoxes()) {
            auto known = std::find_if(open_.begin(), open_.end(), [box](const OpenBox& open) { return open.box == box; });
            if (known == open_.end()) {
                QStringList under;
                for (const OpenBox& other : open_)
                    under.append(other.box->windowTitle());
                seen.push_back({box->windowTitle(), box->text(), under, {}});
                open_.push_back({box, seen.size() - 1, {}});
                open_.back().openFor.start();
                known = std::prev(open_.end());
            }
            QStringList& clock = seen[known->seenIndex].clockWhileOpen;
            if (clock.isEmpty() || clock.last() != clockLabel_.caption())
                clock.append(clockLabel_.caption());
        }
        auto* front = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        for (const OpenBox& open : open_)
            if (open.box == front && open.openFor.elapsed() >= openMilliseconds_) {
                front->button(QMessageBox::Ok)->click();
                return;
            }
    }

    Label& clockLabel_;
    int openMilliseconds_;
    QTimer poll_;
    std::vector<OpenBox> open_;
};

struct Scenario {
    const char* name;
    QTime start;
    QStringList alarm;
    QStringList reminder;
    // The titles in the order their boxes open; the later one opens over the earlier.
    QStringList boxOrder;
    // The clock texts an alarm on time is announced with: its second, or the next when
    // the 1 s timer stepped over it.
    QStringList onTime;
};

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

const QString reminderTitle = QStringLiteral("VLR Reminder Service");
const QString ringTitle = QStringLiteral("VLR Alarm Triggered....");

class WatchBehindOpenBoxes : public ::testing::TestWithParam<Scenario> {
protected:
    WatchBehindOpenBoxes()
        : clock(QDateTime(QDate(2026, 5, 4), GetParam().start))
        , runtime(Services{clock, boxes, fakes.agents, fakes.players, fakes.exits, fakes.registry, fakes.programs,
                           fakes.fileDialog, fakes.notifications})
        , forms(runtime, fakes.characterFiles)
    {
    }
    ~WatchBehindOpenBoxes() override
    {
        forms.mainAlrm().unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    FakeServices fakes;
    RunningClock clock;
    QtMessageBoxes boxes;
    Runtime runtime;
    Forms forms;
};

TEST_P(WatchBehindOpenBoxes, ClockWatchAndRingGoOnAndNothingFiresTwice)
{
    const Scenario& scenario = GetParam();
    Main_alrm& main = forms.mainAlrm();
    main.show();
    armAlarm(forms, scenario.alarm);
    armReminder(forms, scenario.reminder, "Dentist");
    fakes.agents.clear();

    BoxUser user(main.Label7(), 5000);
    // Both boxes open and are dismissed within about 10 s; then a few more ticks, to see
    // that nothing comes again.
    (void)QTest::qWaitFor([&] { return user.seen.size() == 2 && openBoxes().isEmpty(); }, 20000);
    QTest::qWait(2500);

    ASSERT_EQ(user.seen.size(), 2u) << "boxes seen: " << user.seen.size();
    EXPECT_EQ(user.seen[0].title, scenario.boxOrder[0]);
    EXPECT_EQ(user.seen[1].title, scenario.boxOrder[1]);
    EXPECT_EQ(user.seen[1].openUnder, QStringList{scenario.boxOrder[0]}) << "the second box opened after the first closed";
    for (const SeenBox& box : user.seen) {
        EXPECT_EQ(box.text, box.title == ringTitle ? "Alarm Ringing !!!" : "Dentist!");
        // Open for 5 s or more, so the clock showed at least four texts.
        EXPECT_GE(box.clockWhileOpen.size(), 4) << box.title.toStdString() << " stopped the clock at "
                                                << box.clockWhileOpen.join(", ").toStdString();
    }
    const QStringList said = fakes.agents.linesOf("Main_alrm");
    EXPECT_EQ(said.count("Play Announce"), 1);
    EXPECT_EQ(said.count("Play GetAttention"), 1);
    const QStringList alarmSpeech = said.filter("You had set the alarm for: ");
    ASSERT_EQ(alarmSpeech.size(), 1);
    const QString announcedAt = alarmSpeech[0].section(" : ", -1);
    EXPECT_TRUE(scenario.onTime.contains(announcedAt)) << "announced late, at " << announcedAt.toStdString();
    EXPECT_FALSE(main.Timer2().isActive());
    EXPECT_TRUE(fakes.exits.statuses.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WatchBehindOpenBoxes,
    ::testing::Values(
        // The reminder's box stands open across midnight, when the alarm comes round.
        Scenario{"alarm_behind_the_reminder_box", QTime(23, 59, 57, 500), {"12", "00", "00", "AM"},
                 {"11", "59", "58", "PM"}, {reminderTitle, ringTitle}, {"12:00:00 AM", "12:00:01 AM"}},
        // The ring's box stands open when the reminder comes round.
        Scenario{"reminder_behind_the_ring_box", QTime(10, 29, 57, 500), {"10", "29", "58", "AM"},
                 {"10", "30", "01", "AM"}, {ringTitle, reminderTitle}, {"10:29:58 AM", "10:29:59 AM"}}));

} // namespace
} // namespace vellori::testing
