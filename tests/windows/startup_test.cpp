// SPDX-License-Identifier: GPL-3.0-or-later
// The splash's timed hand-over to Main, and Merlin's first words.

#include <cstdio>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "WindowFixture.h"
#include "app/Label.h"
#include "windows/Intro.h"
#include "windows/Main.h"

using namespace vellori;
using namespace vellori::testing;

namespace {
// The tests follow the splash window from its first showing, through its three timers, to the
// point where it gives way to Main. Timer2 turns the progress label red, Timer3 marks it complete
// in green, and Timer1 unloads the splash and shows Main. Most tests call these handlers directly
// to avoid waiting; one lets the real timers run and checks their order. The last makes Merlin's
// character file fail to load and expects the program to end.
class StartupTest : public WindowFixture {};
} // namespace

TEST_F(StartupTest, SplashAttachesMerlinBesideItAndAnnounces)
{
    forms.intro().show();
    EXPECT_EQ(agents.log(), (QStringList{"Intro: Load Merlin Merlin.acs", "Intro: Item Merlin", "Intro: MoveTo 465 175",
                                         "Intro: Show", "Intro: Play Announce"}));
    EXPECT_EQ(forms.intro().Label8().caption(), "Loading.....");
}

TEST_F(StartupTest, ProgressLabelTurnsRedThenGreenAndGrows)
{
    Intro& intro = forms.intro();
    intro.show();
    // Taken before any handler runs, as the label has to be wider once the longer caption is in
    // place.
    const int width = intro.Label8().width();
    intro.Timer2_Timer();
    EXPECT_EQ(intro.Label8().palette().color(QPalette::WindowText), QColor(Qt::red));
    // Timer2 has to stop after one tick; a later one would turn the finished label red again.
    EXPECT_FALSE(intro.Timer2().isActive());
    intro.Timer3_Timer();
    // This is the darker green with 0x80, not Qt::green, which has the full 0xFF.
    EXPECT_EQ(intro.Label8().palette().color(QPalette::WindowText), QColor(0, 0x80, 0));
    EXPECT_EQ(intro.Label8().caption(), "Loading Complete!");
    EXPECT_GT(intro.Label8().width(), width);
}

TEST_F(StartupTest, HandOverReleasesTheSplashLinkThenMainGreets)
{
    forms.intro().show();
    agents.clear();
    forms.intro().Timer1_Timer();
    // The splash's link is unloaded before Main loads its own, so the two never hold Merlin
    // together; holders() below confirms that only Main is left.
    EXPECT_EQ(agents.log(), (QStringList{"Intro: Unload Merlin", "Main: Load Merlin Merlin.acs", "Main: Item Merlin",
                                         "Main: MoveTo 55 175", "Main: Show", "Main: Play Greet",
                                         "Main: Speak Hi! I am Merlin.", "Main: Play GestureLeft",
                                         "Main: Speak  Welcome to Vellori!"}));
    EXPECT_FALSE(forms.intro().isLoaded());
    EXPECT_TRUE(forms.main().isVisible());
    EXPECT_EQ(agents.holders(), QStringList{"Main"});
    EXPECT_TRUE(exits.statuses.empty());
}

TEST_F(StartupTest, RealTimersRunTheSequenceInOrderOnTime)
{
    QElapsedTimer sinceLoad;
    sinceLoad.start();
    forms.intro().show();
    Intro& intro = forms.intro();
    // Precise timers: a coarse one may fire up to 5 % of its interval late.
    for (QTimer* timer : {&intro.Timer1(), &intro.Timer2(), &intro.Timer3()})
        EXPECT_EQ(timer->timerType(), Qt::PreciseTimer) << timer->objectName().toStdString();
    QStringList seen;
    std::vector<qint64> at;
    QObject::connect(&intro.Timer2(), &QTimer::timeout, [&] { seen.append("red"); at.push_back(sinceLoad.elapsed()); });
    // The list expected below holds "complete" once, so changed must fire for the new caption but
    // not for the earlier turn to red.
    QObject::connect(&intro.Label8(), &Label::changed, [&] { seen.append("complete"); at.push_back(sinceLoad.elapsed()); });
    QObject::connect(&intro.Timer1(), &QTimer::timeout, [&] { seen.append("handover"); at.push_back(sinceLoad.elapsed()); });
    // The hand-over is due at 5250 ms, so the limit leaves 2750 ms for a slow machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return forms.main().isLoaded(); }, 8000));
    EXPECT_EQ(seen, (QStringList{"red", "complete", "handover"}));
    ASSERT_EQ(at.size(), 3u);
    std::printf("splash steps at %lld, %lld and %lld ms (designed 2125, 4250, 5250)\n", static_cast<long long>(at[0]),
                static_cast<long long>(at[1]), static_cast<long long>(at[2]));
}

TEST_F(StartupTest, AMissingCharacterFileIsReportedAndEndsTheProgram)
{
    agents.failNextLoad("Cannot load character file 'Merlin.acs': no such file");
    // guard() turns the failed load into one message box and exit status 1, so the error does not
    // escape into the test.
    runtime.guard([&] { forms.intro().show(); });
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0], (ShownBox{"Cannot load character file 'Merlin.acs': no such file", "Vellori"}));
    EXPECT_EQ(exits.statuses, std::vector<int>{1});
    // The sequence stops at the failed load: no Item, MoveTo, Show or Play may follow it.
    EXPECT_EQ(agents.linesOf("Intro"), QStringList{"Load Merlin Merlin.acs"});
}
