// SPDX-License-Identifier: GPL-3.0-or-later
// Requests as other programs see them: an id each, a start and one end with whether it
// finished, stopping one or all, a thought without the voice, and a gesture at a point.
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "EngineProbe.h"
#include "EngineTestSupport.h"
#include "character/engine/CharacterEngine.h"
#include "character/engine/FigureWindow.h"

using namespace vellori;
using namespace vellori::testing;

namespace {

// Drives a CharacterEngine from two clients, window and bus, and judges it by the signals it
// sends. The fixture writes each start and end into events as a line of text, while HeldSpeech
// notes the texts it was given and whether the voice was on. Held speech does not run out during a
// test, so there is a steady moment with one request running and others waiting. Both clients load
// the same character under the same name, so their requests line up behind each other.
const QString tiny = QStringLiteral("Tiny");

// Speech that lasts until stopped, and remembers whether the voice was on for each text.
class HeldSpeech : public FakeSpeech {
public:
    // The lists belong to the fixture and are only borrowed, so the notes outlive the speech
    // object and can be read at any point in a test.
    HeldSpeech(QStringList* spoken, QStringList* voiced) : FakeSpeech(spoken, 600000), voiced_(voiced) {}
    void speak(const QString& text, const QRect& figure) override
    {
        // Noted before the base class takes the text, so the voice setting recorded is the one in
        // force when speaking begins.
        voiced_->append(voiceOn() ? QStringLiteral("heard") : QStringLiteral("silent"));
        FakeSpeech::speak(text, figure);
    }

private:
    QStringList* voiced_;
};

class EngineRequestIdsTest : public ::testing::Test {
protected:
    EngineRequestIdsTest()
    {
        QJsonObject character = tinyCharacter();
        QJsonObject roles = character["roles"].toObject();
        // Gives the role for pointing right an animation that Tiny has, for the gesture test.
        roles["pointRight"] = "Wave";
        character["roles"] = roles;
        file = folder.write("Tiny.acs", character);
        // Connected before any client is attached, so no start or end can slip by unrecorded.
        QObject::connect(&engine, &CharacterEngine::requestStarted,
                         [this](const QString&, const Request& request) { events << QStringLiteral("start %1").arg(request.id); });
        QObject::connect(&engine, &CharacterEngine::requestEnded, [this](RequestId id, bool finished) {
            // The tests build these same strings to look for, as in "end 3 stopped", so the
            // wording must change in both places together.
            events << QStringLiteral("end %1 %2").arg(id).arg(finished ? "finished" : "stopped");
        });
        window = attached("Main_alrm");
        bus = attached("bus");
    }

    // Each call opens a client of its own, and the id it returns marks which one later requests
    // come from.
    AgentClientId attached(const QString& owner)
    {
        const AgentClientId client = engine.openClient(owner);
        engine.load(client, tiny, file);
        return client;
    }
    RequestId submit(AgentClientId client, Request::Kind kind, const QString& text = {}, QPoint target = {})
    {
        Request request;
        request.kind = kind;
        request.text = text;
        request.target = target;
        return engine.submit(client, tiny, request);
    }
    // His voice was given the first text; a held one speaks until stopped.
    bool speaking() { return spoken.size() == 1; }
    bool ended(RequestId id)
    {
        // Runs the event loop until the end arrives or the wait times out. Either outcome counts,
        // so a test that cares must check which of the two it was.
        return QTest::qWaitFor([&] {
            return events.contains(QStringLiteral("end %1 finished").arg(id)) || events.contains(QStringLiteral("end %1 stopped").arg(id));
        });
    }

    CharacterFolder folder;
    QString file;
    QStringList spoken;
    QStringList voiced;
    CharacterLibrary library;
    // The factory lambda points at spoken and voiced, and the engine refers to library, so all
    // three are declared before it: members are built in order and destroyed in reverse.
    CharacterEngine engine{library, nullptr, [this] { return std::make_unique<HeldSpeech>(&spoken, &voiced); }};
    EngineProbe probe{engine};
    QStringList events;
    AgentClientId window = 0;
    AgentClientId bus = 0;
};

TEST_F(EngineRequestIdsTest, EveryRequestStartsAndEndsOnceInTheOrderIssued)
{
    const RequestId shown = submit(window, Request::Kind::Show);
    const RequestId played = submit(bus, Request::Kind::Play, "wave");
    const RequestId moved = submit(window, Request::Kind::MoveTo, {}, QPoint(10, 10));
    EXPECT_LT(shown, played);
    EXPECT_LT(played, moved);
    // Requests run one after another, so waiting for the last one covers the earlier two.
    ASSERT_TRUE(ended(moved));
    // Comparing the whole list also shows that nothing overlaps: each end stands before the next
    // start, though the requests come from different clients.
    EXPECT_EQ(events, (QStringList{QStringLiteral("start %1").arg(shown), QStringLiteral("end %1 finished").arg(shown),
                                   QStringLiteral("start %1").arg(played), QStringLiteral("end %1 finished").arg(played),
                                   QStringLiteral("start %1").arg(moved), QStringLiteral("end %1 finished").arg(moved)}));
}

TEST_F(EngineRequestIdsTest, StopEndsAWaitingRequestUnstartedAndCutsARunningOneShort)
{
    const RequestId windowSpeech = submit(window, Request::Kind::Speak, "From a window");
    const RequestId waiting = submit(bus, Request::Kind::Speak, "Never said");
    const RequestId next = submit(bus, Request::Kind::Speak, "Said next");
    // Makes sure the first speech is running, so the other two are certain to be still waiting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return speaking(); }));

    EXPECT_TRUE(engine.stop(waiting));
    // Checked without waiting: a request that never started ends within the stop() call itself.
    // The running one below is given time to end.
    EXPECT_TRUE(events.contains(QStringLiteral("end %1 stopped").arg(waiting)));
    EXPECT_FALSE(events.contains(QStringLiteral("start %1").arg(waiting)));
    EXPECT_FALSE(engine.stop(waiting)) << "a request ends once";
    EXPECT_FALSE(engine.stop(9999));

    EXPECT_TRUE(engine.stop(windowSpeech));
    ASSERT_TRUE(ended(windowSpeech));
    EXPECT_TRUE(events.contains(QStringLiteral("end %1 stopped").arg(windowSpeech)));
    // The stopped request must be passed over, so the second text to reach the voice is the third
    // one submitted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spoken.size() == 2; }));
    EXPECT_EQ(spoken, (QStringList{"From a window", "Said next"}));
    EXPECT_TRUE(engine.isSpeaking(tiny));
    // Held speech would go on, so the last request is stopped as well.
    EXPECT_TRUE(engine.stop(next));
    ASSERT_TRUE(ended(next));
}

TEST_F(EngineRequestIdsTest, StopTalkingEndsEverythingUnfinishedFromEveryClient)
{
    const RequestId running = submit(bus, Request::Kind::Speak, "Running");
    const RequestId fromWindow = submit(window, Request::Kind::Speak, "Waiting in a window");
    const RequestId fromBus = submit(bus, Request::Kind::Play, "Wave");
    ASSERT_TRUE(QTest::qWaitFor([&] { return speaking(); }));
    engine.stopTalking(tiny);
    ASSERT_TRUE(ended(running));
    // One running and two waiting, from both clients and not all of them speech: each must be
    // reported as stopped.
    for (const RequestId id : {running, fromWindow, fromBus})
        EXPECT_TRUE(events.contains(QStringLiteral("end %1 stopped").arg(id))) << id;
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe.idle(); }));
}

TEST_F(EngineRequestIdsTest, AThoughtShowsItsWordsWithoutTheVoiceAndTheNextSpeechIsHeard)
{
    QList<bool> speakingSeen;
    // Listens from before the thought, so a signal wrongly sent for it would show up in the list.
    QObject::connect(&engine, &CharacterEngine::speakingChanged, [&](const QString&, bool on) { speakingSeen << on; });
    const RequestId thought = submit(bus, Request::Kind::Think, "Hmm");
    // A thought's words pass through the same speech object, so they count as spoken even with the
    // voice off.
    ASSERT_TRUE(QTest::qWaitFor([&] { return speaking(); }));
    EXPECT_FALSE(engine.isSpeaking(tiny)) << "a thought is not speech";
    // Without this the held thought would keep the next request waiting.
    engine.stop(thought);
    submit(bus, Request::Kind::Speak, "Aloud");
    ASSERT_TRUE(QTest::qWaitFor([&] { return spoken.size() == 2; }));
    EXPECT_EQ(spoken, (QStringList{"Hmm", "Aloud"}));
    EXPECT_EQ(voiced, (QStringList{"silent", "heard"}));
    // A single true: the thought sent nothing, and the speech after it is still going on, so no
    // false has followed.
    EXPECT_EQ(speakingSeen, QList<bool>{true});
}

TEST_F(EngineRequestIdsTest, AGestureAtAPointWalksUpToItAndPointsAtIt)
{
    QList<bool> shown;
    QObject::connect(&engine, &CharacterEngine::shownChanged, [&](const QString&, bool on) { shown << on; });
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint point = screen.center() + QPoint(200, 0);
    QStringList started;
    probe.onRequestStarted([&](const QString&, const QString& request) { started << request; });
    // Sends him to the far corner first, so that reaching the point takes a real walk.
    submit(window, Request::Kind::MoveTo, {}, screen.topLeft() + QPoint(20, 20));
    const RequestId gesture = submit(bus, Request::Kind::GestureAt, {}, point);
    ASSERT_TRUE(ended(gesture));
    EXPECT_TRUE(events.contains(QStringLiteral("end %1 finished").arg(gesture)));
    EXPECT_EQ(started.last(), QStringLiteral("GestureAt %1 %2").arg(point.x()).arg(point.y()));
    // He stands with the point beside his right-hand side, within an arm's reach.
    const QRect frame(probe.figure(tiny)->window().pos(), QSize(64, 64));
    EXPECT_GE(point.x(), frame.center().x());
    EXPECT_LE(point.x(), frame.right() + 64);
    EXPECT_TRUE(point.y() >= frame.top() && point.y() <= frame.bottom()) << point.y() << " " << frame.top();
    EXPECT_EQ(shown, QList<bool>{true}) << "a hidden figure comes out to point";
}

} // namespace
