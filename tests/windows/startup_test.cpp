// The splash's timed hand-over to Main, and Merlin's first words.

#include <QTest>
#include <QTimer>

#include "WindowFixture.h"
#include "app/Label.h"
#include "windows/Intro.h"
#include "windows/Main.h"

using namespace vellori;
using namespace vellori::testing;

namespace {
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
    const int width = intro.Label8().width();
    intro.Timer2_Timer();
    EXPECT_EQ(intro.Label8().palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_FALSE(intro.Timer2().isActive());
    intro.Timer3_Timer();
    EXPECT_EQ(intro.Label8().palette().color(QPalette::WindowText), QColor(0, 0x80, 0));
    EXPECT_EQ(intro.Label8().caption(), "Loading Complete!");
    EXPECT_GT(intro.Label8().width(), width);
}

TEST_F(StartupTest, HandOverReleasesTheSplashLinkThenMainGreets)
{
    forms.intro().show();
    agents.clear();
    forms.intro().Timer1_Timer();
    EXPECT_EQ(agents.log(), (QStringList{"Intro: Unload Merlin", "Main: Load Merlin Merlin.acs", "Main: Item Merlin",
                                         "Main: MoveTo 55 175", "Main: Show", "Main: Play Greet",
                                         "Main: Speak Hi! I am Merlin.", "Main: Play GestureLeft",
                                         "Main: Speak  Welcome to Vellori!"}));
    EXPECT_FALSE(forms.intro().isLoaded());
    EXPECT_TRUE(forms.main().isVisible());
    EXPECT_EQ(agents.holders(), QStringList{"Main"});
    EXPECT_TRUE(exits.statuses.empty());
}

TEST_F(StartupTest, RealTimersRunTheSequenceInOrder)
{
    forms.intro().show();
    QStringList seen;
    QObject::connect(&forms.intro().Label8(), &Label::changed, [&] { seen.append("complete"); });
    QObject::connect(&forms.intro().Timer1(), &QTimer::timeout, [&] { seen.append("handover"); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return forms.main().isLoaded(); }, 8000));
    EXPECT_EQ(seen, (QStringList{"complete", "handover"}));
}

TEST_F(StartupTest, AMissingCharacterFileIsReportedAndEndsTheProgram)
{
    agents.failNextLoad("Cannot load character file 'Merlin.acs': no such file");
    runtime.guard([&] { forms.intro().show(); });
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0], (ShownBox{"Cannot load character file 'Merlin.acs': no such file", "Vellori"}));
    EXPECT_EQ(exits.statuses, std::vector<int>{1});
    EXPECT_EQ(agents.linesOf("Intro"), QStringList{"Load Merlin Merlin.acs"});
}
