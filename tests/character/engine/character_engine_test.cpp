// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "EngineProbe.h"
#include "EngineTestSupport.h"
#include "base/PlatformError.h"
#include "character/engine/CharacterEngine.h"
#include "character/engine/FigureWindow.h"

using namespace vellori;
using namespace vellori::testing;

namespace {

const QString tiny = QStringLiteral("Tiny");

class CharacterEngineTest : public ::testing::Test {
protected:
    // The handler goes in before a test can issue its first request, so `started` holds the whole
    // history, including a request that begins inside the call that issues it.
    CharacterEngineTest()
    {
        file = folder.write("Tiny.acs", tinyCharacter());
        probe.onRequestStarted([this](const QString&, const QString& request) { started << request; });
    }

    // Each call opens a client of its own, so two calls give two holds on the same character.
    // Loading twice through one client throws instead, as the misuse test shows.
    AgentClientId attached(const QString& owner)
    {
        const AgentClientId client = engine.openClient(owner);
        engine.load(client, tiny, file);
        engine.item(client, tiny);
        return client;
    }
    // Requests advance on timers, so the event loop has to run for the queue to move. The wait
    // gives up after Qt's default five seconds and returns false, which is why callers wrap it in
    // ASSERT_TRUE.
    bool settled()
    {
        return QTest::qWaitFor([&] { return probe.settled(tiny); });
    }
    // Hands back the message so a test can compare the wording. A call that does not throw yields
    // the marker text, which matches none of the expected messages; an exception of another type
    // passes through and fails the test.
    static QString messageOf(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const PlatformError& error) {
            return QString::fromStdString(error.what());
        }
        return QStringLiteral("<no error>");
    }

    // Declaration order matters from here on: members are built top to bottom and destroyed in
    // reverse. The engine takes the library and a pointer to `spoken`, and the probe takes the
    // engine, so each must come after what it uses.
    CharacterFolder folder;
    QString file;
    QStringList spoken;
    CharacterLibrary library;
    CharacterEngine engine{library, nullptr, fakeSpeech(&spoken)};
    EngineProbe probe{engine};
    QStringList started;
};

// The five requests alternate between two clients, and the log must show one common queue, not one
// per client. Asking for "wave" is logged as "Play Wave": the name is matched without regard to
// case and reported as the file spells it.
TEST_F(CharacterEngineTest, PerformsRequestsOfAllClientsInTheOrderIssued)
{
    const AgentClientId intro = attached("Intro");
    const AgentClientId main = attached("Main");
    engine.show(intro, tiny, ShowArgument::Omitted);
    engine.play(main, tiny, "wave");
    engine.speak(intro, tiny, "One");
    engine.speak(main, tiny, "Two");
    engine.play(intro, tiny, "Wave");
    ASSERT_TRUE(settled());
    EXPECT_EQ(started, (QStringList{"Show", "Play Wave", "Speak One", "Speak Two", "Play Wave"}));
    EXPECT_EQ(spoken, (QStringList{"One", "Two"}));
    EXPECT_TRUE(probe.figure(tiny)->isShown());
}

// The text comes from a function that the engine calls when the request starts. The lambda reads
// `clock` by reference, so the change made after queueing must show up both in the speech and in
// the request's name.
TEST_F(CharacterEngineTest, WordsMadeWhenReachedAreMadeWhenHeStartsToSayThem)
{
    const AgentClientId client = attached("Main");
    QString clock = QStringLiteral("10:15:30 AM");
    engine.show(client, tiny, ShowArgument::Omitted);
    engine.play(client, tiny, "Wave");
    engine.speakWhenReached(client, tiny, [&] { return QStringLiteral("It is ") + clock; });
    clock = QStringLiteral("10:15:34 AM");  // the clock ticked while he waved
    ASSERT_TRUE(settled());
    EXPECT_EQ(spoken, QStringList{"It is 10:15:34 AM"});
    EXPECT_EQ(started.last(), "Speak It is 10:15:34 AM");
}

// Alarm's Show has already begun when the unload comes, so it stays in the log, while its queued
// speech and wave go. Main still holds the character, so the unload brings no Hide either.
TEST_F(CharacterEngineTest, UnloadDropsOnlyThatClientsPendingRequests)
{
    const AgentClientId alarm = attached("Alarm");
    const AgentClientId main = attached("Main");
    engine.show(alarm, tiny, ShowArgument::Omitted);  // starts at once and may finish
    engine.speak(alarm, tiny, "Dropped");
    engine.speak(main, tiny, "Kept");
    engine.play(alarm, tiny, "Wave");
    engine.unload(alarm, tiny);
    ASSERT_TRUE(settled());
    EXPECT_EQ(started, (QStringList{"Show", "Speak Kept"}));
    EXPECT_TRUE(probe.figure(tiny)->isShown());
}

TEST_F(CharacterEngineTest, LastReleaseHidesTheFigure)
{
    const AgentClientId intro = attached("Intro");
    const AgentClientId test = attached("Agnt_test");
    engine.show(intro, tiny, ShowArgument::Omitted);
    ASSERT_TRUE(settled());
    engine.unload(test, tiny);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(probe.figure(tiny)->window().isVisible());
    engine.closeClient(intro);  // closing a client releases what it still holds
    // The hide follows the last release only after a delay, so the test waits for the window
    // itself to go before it asks whether the queue has settled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !probe.figure(tiny)->window().isVisible(); }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(started.last(), "Hide");
    EXPECT_FALSE(probe.figure(tiny)->window().isVisible());
}

TEST_F(CharacterEngineTest, ClosingAClientDropsItsPendingRequests)
{
    const AgentClientId media = attached("Media");
    const AgentClientId main = attached("Main");
    engine.show(main, tiny, ShowArgument::Omitted);
    engine.speak(media, tiny, "Never said");
    engine.play(main, tiny, "Wave");
    engine.closeClient(media);
    ASSERT_TRUE(settled());
    EXPECT_EQ(started, (QStringList{"Show", "Play Wave"}));
    EXPECT_TRUE(spoken.isEmpty());
    // A closed client's number stays unusable: a later call with it throws and does not quietly
    // queue a request for nobody.
    EXPECT_EQ(messageOf([&] { engine.speak(media, tiny, "Late"); }).contains("closed"), true);
}

TEST_F(CharacterEngineTest, MisuseThrowsNamingTheCharacterOrAnimation)
{
    const AgentClientId client = attached("Main");
    EXPECT_EQ(messageOf([&] { engine.play(client, tiny, "Dance"); }), "Play: the character 'Tiny' has no animation 'Dance'");
    EXPECT_EQ(messageOf([&] { engine.item(client, "Quillby"); }), "Item: the character 'Quillby' is not loaded");
    EXPECT_EQ(messageOf([&] { engine.load(client, tiny, file); }), "Load: the character 'Tiny' is already loaded");
    const AgentClientId other = engine.openClient("Remind");
    // Only the start of the message is compared, since what follows it is the reason the load
    // failed.
    EXPECT_TRUE(messageOf([&] { engine.load(other, tiny, "Missing.acs"); }).startsWith("Cannot load character file 'Missing.acs'"));
    engine.unload(client, tiny);
    EXPECT_EQ(messageOf([&] { engine.speak(client, tiny, "Hi"); }), "Speak: the character 'Tiny' is not loaded");
    EXPECT_EQ(messageOf([&] { engine.moveTo(client, tiny, 1, 2, 0); }), "MoveTo: the character 'Tiny' is not loaded");
    EXPECT_EQ(messageOf([&] { engine.unload(client, tiny); }), "Unload: the character 'Tiny' is not loaded");
    // None of the refused calls may leave a request behind. The one request that can turn up is
    // the Hide set off by the successful unload above, and whether it has started yet is a matter
    // of timing.
    EXPECT_TRUE(started.isEmpty() || started == QStringList{"Hide"});
}

TEST_F(CharacterEngineTest, MoveToDefaultsToAWalkAndSpeedZeroJumps)
{
    const AgentClientId client = attached("Main");
    engine.moveTo(client, tiny, 55, 175, std::nullopt);
    // The name logged for a move carries the speed only when the caller gave one, which is how the
    // two moves are told apart below.
    engine.moveTo(client, tiny, 60, 170, 250);
    ASSERT_TRUE(settled());
    EXPECT_EQ(started, (QStringList{"MoveTo 55 175", "MoveTo 60 170 250"}));
    EXPECT_EQ(probe.figure(tiny)->window().pos(), QPoint(60, 170));  // hidden: he is simply placed

    engine.show(client, tiny, ShowArgument::Omitted);
    ASSERT_TRUE(settled());
    // Speed zero is carried out within the call: the position is compared with no event loop run
    // in between, and no walk may be under way.
    engine.moveTo(client, tiny, 200, 100, 0);
    EXPECT_EQ(probe.figure(tiny)->window().pos(), QPoint(200, 100));  // at once, no walk
    EXPECT_FALSE(probe.walking(tiny));
}

TEST_F(CharacterEngineTest, AVisibleMoveWalksThereOverTheGivenTime)
{
    const AgentClientId client = attached("Main");
    // A hidden figure is placed without walking, which gives the walk below a known starting
    // point.
    engine.moveTo(client, tiny, 100, 100, 0);
    engine.show(client, tiny, ShowArgument::Omitted);
    ASSERT_TRUE(settled());
    engine.moveTo(client, tiny, 300, 100, 400);
    EXPECT_TRUE(probe.walking(tiny));
    EXPECT_EQ(probe.figure(tiny)->window().pos(), QPoint(100, 100)) << "he jumped";
    // The walk covers 200 pixels, from 100 to 300. Catching him past 150 but short of 300 proves
    // he passes through places in between and does not leap at the end of the time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.figure(tiny)->window().pos().x() > 150; }));
    EXPECT_LT(probe.figure(tiny)->window().pos().x(), 300);
    ASSERT_TRUE(settled());
    EXPECT_EQ(probe.figure(tiny)->window().pos(), QPoint(300, 100));
}

TEST_F(CharacterEngineTest, MoveToKeepsTheWholeFigureOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const AgentClientId client = attached("Main");
    engine.moveTo(client, tiny, -500, 100000, 0);
    ASSERT_TRUE(settled());
    // QRect::bottom() is the last row inside the rectangle, so one is added to reach the edge
    // before taking off Tiny's height of 64. On an area from 0 to 1079 the window's top lands at
    // 1016.
    EXPECT_EQ(probe.figure(tiny)->window().pos(), QPoint(screen.left(), screen.bottom() + 1 - 64));
}

// No show is issued: the speech alone must bring him on screen, and he stays there afterwards.
TEST_F(CharacterEngineTest, AHiddenFigureAppearsBeforeItPlaysOrSpeaks)
{
    const AgentClientId client = attached("Main");
    engine.speak(client, tiny, "Hello");
    ASSERT_TRUE(settled());
    EXPECT_TRUE(probe.figure(tiny)->isShown());
    EXPECT_EQ(spoken, QStringList{"Hello"});
}

TEST_F(CharacterEngineTest, MenuHideAndStopTalkingDropPendingRequests)
{
    // A minute of speech far outlasts the waits below, so a speech that ends within this test was
    // stopped and did not run out.
    FakeVoices slowVoices(60000);
    CharacterEngine slow(library, nullptr, slowVoices.factory());
    EngineProbe slowProbe(slow);
    QStringList log;
    slowProbe.onRequestStarted([&](const QString&, const QString& request) { log << request; });
    const AgentClientId client = slow.openClient("Main");
    slow.load(client, tiny, file);
    slow.show(client, tiny, ShowArgument::Omitted);
    slow.speak(client, tiny, "A long speech");
    slow.speak(client, tiny, "Dropped by stop");
    // The stop has to arrive while the first text is being said and the second still waits, so
    // that both effects are tested: the running speech is cut and the queued one is dropped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return slowVoices.speaking(); }));
    emit slowProbe.figure(tiny)->window().stopTalkingRequested();
    ASSERT_TRUE(QTest::qWaitFor([&] { return slowProbe.settled(tiny); }));
    EXPECT_EQ(slowVoices.spoken, QStringList{"A long speech"});

    slow.speak(client, tiny, "Cut short");
    slow.play(client, tiny, "Wave");
    ASSERT_TRUE(QTest::qWaitFor([&] { return slowVoices.speaking(); }));
    // Emitting the window's signal stands in for choosing the menu entry. The speech is cut, the
    // waiting wave is dropped, and a Hide of its own follows, so "Play Wave" never reaches the
    // log.
    emit slowProbe.figure(tiny)->window().hideRequested();
    ASSERT_TRUE(QTest::qWaitFor([&] { return slowProbe.settled(tiny); }));
    EXPECT_FALSE(slowVoices.speaking());
    EXPECT_FALSE(slow.isShown(tiny));
    EXPECT_FALSE(slowProbe.figure(tiny)->window().isVisible());
    EXPECT_EQ(log, (QStringList{"Show", "Speak A long speech", "Speak Cut short", "Hide"}));
}

TEST_F(CharacterEngineTest, ReleasingALinkStopsTheSpeechItAskedForButNotAnothers)
{
    FakeVoices slowVoices(60000);
    CharacterEngine slow(library, nullptr, slowVoices.factory());
    EngineProbe slowProbe(slow);
    const AgentClientId main = slow.openClient("Main_alrm");
    slow.load(main, tiny, file);
    const AgentClientId test = slow.openClient("Agnt_test");
    slow.load(test, tiny, file);
    slow.show(main, tiny, ShowArgument::Omitted);
    slow.speak(main, tiny, "Said by the main window");
    // This text waits behind the main window's speech, so the unload below removes it from the
    // queue and has no running speech of its own to stop.
    slow.speak(test, tiny, "A very long typed text");
    ASSERT_TRUE(QTest::qWaitFor([&] { return slowVoices.speaking(); }));
    slow.unload(test, tiny);  // another link's speech goes on
    // Delivers what is already posted, so that a stop passed on through the event queue would have
    // taken effect before the check.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(slowVoices.speaking());

    emit slowProbe.figure(tiny)->window().stopTalkingRequested();
    ASSERT_TRUE(QTest::qWaitFor([&] { return slowProbe.settled(tiny); }));

    const AgentClientId again = slow.openClient("Agnt_test");
    slow.load(again, tiny, file);
    slow.speak(again, tiny, "Another long typed text");
    ASSERT_TRUE(QTest::qWaitFor([&] { return slowVoices.speaking(); }));
    // Now the closing client owns the speech under way, so it must be stopped. He stays shown
    // because the main window's client still holds him.
    slow.closeClient(again);  // the window unloads while its text is read
    ASSERT_TRUE(QTest::qWaitFor([&] { return slowProbe.settled(tiny); }));
    EXPECT_FALSE(slowVoices.speaking());
    EXPECT_EQ(slowVoices.spoken, (QStringList{"Said by the main window", "Another long typed text"}));
    EXPECT_TRUE(slowProbe.figure(tiny)->isShown());
}

// A gesture that leads into speech ("speakFrom") lets the sentence queued right behind it
// begin while it plays on; the order of requests is kept, and a long sentence outlasts it.
// He is out of sight for the whole gesture, so his window shows whether it still plays.
TEST(SpeakingOverAGesture, TheSentenceBehindBeginsFromItsMarkAndTheGestureFinishes)
{
    // The sentence begins about 100 ms into a gesture of 600 ms. At 30 ms it is over long before
    // the gesture ends; at 900 ms it runs on past it. The next gesture must wait in both cases.
    struct Case {
        const char* name;
        int speechMs;
    };
    for (const Case& sentence : {Case{"short", 30}, Case{"longer than the gesture", 900}}) {
        SCOPED_TRACE(sentence.name);
        QJsonObject character = tinyCharacter();
        QJsonObject animations = character["animations"].toObject();
        // Arm, mouths and eyes hang from the body and the prop starts hidden, so hiding the body
        // clears the whole picture. Both keys hold the same pose, from 0 to 600 ms.
        const QJsonObject gone{{"body", QJsonObject{{"visible", false}}}};
        QJsonObject lead{{"keys", QJsonArray{QJsonObject{{"at", 0}, {"poses", gone}}, QJsonObject{{"at", 600}, {"poses", gone}}}}};
        lead["speakFrom"] = 100;
        animations["Lead"] = lead;
        character["animations"] = animations;
        CharacterFolder folder;
        const QString path = folder.write("Lead.acs", character);
        CharacterLibrary library;
        QStringList said;
        CharacterEngine engine(library, nullptr, fakeSpeech(&said, sentence.speechMs));
        EngineProbe probe(engine);
        QStringList startedWhilePlaying;
        probe.onRequestStarted([&](const QString&, const QString& request) {
            FigureWindow& window = probe.figure(tiny)->window();
            const QImage shown = paintedPicture(window);
            // The picture's centre lies inside Tiny's body, so a clear pixel there in a visible
            // window means the gesture is playing at the moment a request starts. The visibility
            // check leaves out Show, which starts with no window on screen.
            if (window.isVisible() && qAlpha(shown.pixel(shown.rect().center())) == 0)
                startedWhilePlaying << request;
        });
        const AgentClientId client = engine.openClient("Main");
        engine.load(client, tiny, path);
        engine.show(client, tiny, ShowArgument::Omitted);
        engine.play(client, tiny, "Lead");
        engine.speak(client, tiny, "Over the gesture");
        engine.play(client, tiny, "Lead");
        engine.play(client, tiny, "Wave");  // a gesture behind a gesture waits for its end
        ASSERT_TRUE(QTest::qWaitFor([&] { return probe.settled(tiny); }));
        EXPECT_EQ(said, QStringList{"Over the gesture"});
        EXPECT_EQ(startedWhilePlaying, QStringList{"Speak Over the gesture"});
    }
}

TEST(CharacterFileSpeakFrom, LiesWithinItsAnimation)
{
    QJsonObject character = tinyCharacter();
    QJsonObject animations = character["animations"].toObject();
    QJsonObject wave = animations["Wave"].toObject();
    // The last key sets an animation's length, so 61 is the first whole mark beyond the end. The
    // loader refuses the entire file and does not pull the mark back to 60.
    wave["speakFrom"] = 61;  // the tiny animations last 60 ms
    animations["Wave"] = wave;
    character["animations"] = animations;
    CharacterFolder folder;
    CharacterLibrary library;
    EXPECT_THROW(library.load(folder.write("Late.acs", character)), PlatformError);
}

// Counts the times a window is withdrawn from the screen, and tells when the last was.
class HideCounter : public QObject {
public:
    // The clock starts with the counter, so a test can read elapsed() at some event and compare it
    // with the time of the last hide.
    HideCounter() { clock.start(); }
    int hides = 0;
    QElapsedTimer clock;
    qint64 lastHideMs = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) {
            ++hides;
            lastHideMs = clock.elapsed();
        }
        // Returning false lets the event go on to the window, so the counter watches without
        // changing what happens.
        return false;
    }
};

TEST_F(CharacterEngineTest, AWindowTakingHimOverRightAfterTheLastReleaseKeepsHimOnScreen)
{
    const AgentClientId intro = attached("Intro");
    engine.show(intro, tiny, ShowArgument::Omitted);
    ASSERT_TRUE(settled());
    HideCounter counter;
    probe.figure(tiny)->window().installEventFilter(&counter);
    // The splash's hand-over: release, then the main window attaches and greets.
    engine.unload(intro, tiny);
    const AgentClientId main = attached("Main");
    // The walk outlasts the hand-over time, so a hide left over from the release would come first.
    engine.moveTo(main, tiny, 55, 175, 700);
    engine.show(main, tiny, ShowArgument::Omitted);
    engine.play(main, tiny, "Wave");
    engine.speak(main, tiny, "Welcome");
    ASSERT_TRUE(settled());
    // The second Show directly after the move, with no Hide between them, proves that the new
    // client's load called off the hide pending from the release.
    EXPECT_EQ(started, (QStringList{"Show", "MoveTo 55 175 700", "Show", "Play Wave", "Speak Welcome"}));
    EXPECT_EQ(counter.hides, 0);
    EXPECT_TRUE(probe.figure(tiny)->window().isVisible());

    // Nobody takes him over: he goes, but only after the hand-over time (half a second).
    const qint64 releasedMs = counter.clock.elapsed();
    engine.unload(main, tiny);
    EXPECT_TRUE(probe.figure(tiny)->window().isVisible());
    // The generous limit only matters on a slow machine; the lower bound below is what tests the
    // delay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !probe.figure(tiny)->window().isVisible(); }, 20000));
    EXPECT_EQ(started.last(), "Hide");
    EXPECT_EQ(counter.hides, 1);
    // The bound lies 50 ms under the half second, because timers may fire slightly early.
    EXPECT_GE(counter.lastHideMs - releasedMs, 450) << "gone before anyone could take him over";
}

// A character file may mark any animation as a loop; only walking and talking repeat,
// everything else plays one cycle, so the queue always moves on.
TEST_F(CharacterEngineTest, LoopingAnimationsStillEndTheirRequests)
{
    // One animation at a time is marked as a loop. Show plays Appear, the two plays cover Wave and
    // Hold, and the unload at the end covers Vanish.
    for (const char* looped : {"Appear", "Wave", "Vanish", "Hold"}) {
        SCOPED_TRACE(looped);
        QJsonObject character = tinyCharacter();
        QJsonObject animations = character["animations"].toObject();
        QJsonObject animation = animations[looped].toObject();
        animation["loop"] = true;
        animations[looped] = animation;
        character["animations"] = animations;
        CharacterFolder looping;
        const QString path = looping.write("Looping.acs", character);
        QStringList said;
        CharacterEngine loopEngine(library, nullptr, fakeSpeech(&said));
        EngineProbe loopProbe(loopEngine);
        const AgentClientId client = loopEngine.openClient("Main");
        loopEngine.load(client, tiny, path);
        loopEngine.show(client, tiny, ShowArgument::Omitted);
        loopEngine.play(client, tiny, "Wave");
        loopEngine.play(client, tiny, "Hold");
        loopEngine.speak(client, tiny, "Still here");
        // The speech stands last in the queue, so it is reached only if every animation before it
        // came to an end. EXPECT lets the unload below and the remaining cases run even when this
        // one fails.
        EXPECT_TRUE(QTest::qWaitFor([&] { return said == QStringList{"Still here"}; }));
        loopEngine.unload(client, tiny);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !loopProbe.figure(tiny)->isShown(); }));
    }
}

TEST_F(CharacterEngineTest, TheFigureIsTheLibrarysParseTitledWithTheNameInTheFile)
{
    // Known to the windows as "Wizard", named "Tiny" by his file.
    engine.load(engine.openClient("Main"), "Wizard", file);
    Figure& figure = *probe.figure("Wizard");
    EXPECT_EQ(figure.window().windowTitle(), "Tiny");
    // Whoever shares the library (the program's pictures) shares this parse.
    EXPECT_EQ(&figure.character(), library.load(file).get());
}

} // namespace
