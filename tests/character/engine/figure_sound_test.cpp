// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

#include "EngineTestSupport.h"
#include "character/engine/CharacterParser.h"
#include "character/engine/Figure.h"

using namespace vellori;
using namespace vellori::testing;

namespace {

// Logs what the figure asks of audio, with the time since the request began.
class RecordingSoundPlayer : public SoundPlayer {
public:
    // The three pointers are borrowed from the fixture, which has to outlive this player.
    RecordingSoundPlayer(QStringList* log, std::vector<qint64>* playedAtMs, const QElapsedTimer* clock)
        : log_(log)
        , playedAtMs_(playedAtMs)
        , clock_(clock)
    {
    }
    void play(const QString& path) override
    {
        // Only the file name is logged, so the expected text does not depend on where the test's
        // folder lies.
        log_->append(QStringLiteral("play %1").arg(QFileInfo(path).fileName()));
        playedAtMs_->push_back(clock_->elapsed());
    }
    void stopAll() override { log_->append(QStringLiteral("stop")); }

private:
    QStringList* log_;
    std::vector<qint64>* playedAtMs_;
    const QElapsedTimer* clock_;
};

class FigureSoundTest : public ::testing::Test {
protected:
    // The figure is already shown when a test body starts, so `done` stands at 1 there and each
    // test counts on from that.
    FigureSoundTest()
    {
        folder.write("chime.wav", QByteArray(44, '\0'));
        // Wave sounds its chime at 300 ms of 400; the others are silent.
        QJsonObject character = tinyCharacter();
        // toObject() returns a copy, so the changed animations have to be put back into the
        // character below or Wave would stay silent.
        QJsonObject animations = character["animations"].toObject();
        animations["Wave"] = QJsonObject{{"keys", QJsonArray{QJsonObject{{"at", 0}},
                                                             QJsonObject{{"at", 300}, {"sound", "chime.wav"}},
                                                             QJsonObject{{"at", 400}}}}};
        character["animations"] = animations;
        figure = std::make_unique<Figure>(
            std::make_shared<const CharacterData>(CharacterParser::parseFile(folder.write("Tiny.acs", character))),
            std::make_unique<FakeSpeech>(&spoken), upcoming);
        // The player has to be in place before the first request. It writes straight into the
        // fixture's members, which the tests then read.
        figure->setSoundPlayer(std::make_unique<RecordingSoundPlayer>(&sounds, &playedAtMs, &clock));
        QObject::connect(figure.get(), &Figure::requestDone, figure.get(), [this] { ++done; });
        perform(Request::Kind::Show);
        // A constructor cannot use ASSERT_TRUE, which returns from the function on failure, so a
        // failed Show is reported here and the test body still runs.
        EXPECT_TRUE(QTest::qWaitFor([&] { return done == 1; }));
        sounds.clear();
    }
    // Restarts the clock just before handing over the request, so the times in `playedAtMs` count
    // from the latest call.
    void perform(Request::Kind kind, const QString& text = {})
    {
        Request request;
        request.kind = kind;
        request.text = text;
        clock.start();
        figure->perform(request);
    }

    CharacterFolder folder;
    RequestQueue upcoming;
    QStringList spoken;
    QStringList sounds;
    std::vector<qint64> playedAtMs;
    QElapsedTimer clock;
    int done = 0;
    // Declared last and so destroyed first: the figure's player and its signal handler point at
    // the members above.
    std::unique_ptr<Figure> figure;
};

TEST_F(FigureSoundTest, PlaysAKeysSoundOnceWhenTheKeyIsReached)
{
    perform(Request::Kind::Play, "Wave");
    // Show was the first request done and Wave is the second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done == 2; }));
    EXPECT_EQ(sounds, QStringList{"play chime.wav"});
    ASSERT_EQ(playedAtMs.size(), 1u);
    // The figure's clock counts whole milliseconds, so the key's 300 ms may end up to one
    // millisecond short by this test's clock.
    EXPECT_GE(playedAtMs[0], 299);
    // Animations without sounds ask for none.
    perform(Request::Kind::Play, "Release");
    ASSERT_TRUE(QTest::qWaitFor([&] { return done == 3; }));
    EXPECT_EQ(sounds, QStringList{"play chime.wav"});
}

TEST_F(FigureSoundTest, SoundEffectsTurnedOffPlayNoneAndSilenceTheOneGoing)
{
    perform(Request::Kind::Play, "Wave");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sounds.isEmpty(); }));
    // Wave has run to its end before the option changes, so the stop expected below comes from
    // setOptions() itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done == 2; }));
    sounds.clear();
    figure->setOptions({.soundEffects = false});
    EXPECT_EQ(sounds, QStringList{"stop"});
    sounds.clear();
    perform(Request::Kind::Play, "Wave");
    ASSERT_TRUE(QTest::qWaitFor([&] { return done == 3; }));
    // Not even a stop is logged: with effects off, the key at 300 ms passes without a call to the
    // player.
    EXPECT_TRUE(sounds.isEmpty());
    figure->setOptions({});
    perform(Request::Kind::Play, "Wave");
    ASSERT_TRUE(QTest::qWaitFor([&] { return done == 4; }));
    // The log was not cleared after effects came back on, so this also shows that turning them on
    // asks for no stop.
    EXPECT_EQ(sounds, QStringList{"play chime.wav"});
}

TEST_F(FigureSoundTest, InterruptingStopTalkingAndHidingSilenceTheSound)
{
    perform(Request::Kind::Play, "Wave");
    // The chime is logged at 300 ms of Wave's 400, so the calls below normally arrive while the
    // gesture is still going.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sounds.isEmpty(); }));
    // Each step is checked on a fresh log, so a step that forgets the sound shows.
    sounds.clear();
    figure->stopTalking();
    EXPECT_EQ(sounds, QStringList{"stop"});
    sounds.clear();
    figure->interrupt();
    EXPECT_EQ(sounds, QStringList{"stop"});
    sounds.clear();
    perform(Request::Kind::Hide);
    // Checked before any wait: the stop has to come from within the Hide request, not once he has
    // gone from sight.
    EXPECT_EQ(sounds, QStringList{"stop"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !figure->isShown(); }));
}

} // namespace
