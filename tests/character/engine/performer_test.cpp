// SPDX-License-Identifier: GPL-3.0-or-later
// The performer on a stepped clock: each step goes straight to the moment it asks to be
// woken, so what it draws and when it wakes are exact, however busy the machine.
#include <functional>
#include <utility>
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "character/engine/CharacterLibrary.h"
#include "character/engine/CharacterParser.h"
#include "character/engine/FigureFrames.h"
#include "character/engine/Performer.h"

using namespace vellori;
using namespace vellori::testing;

namespace {

// Draws through the real frame cache at scale 1 and counts the pictures it shows; a
// speech lasts `speechMs` of the stepped clock.
class RecordingStage : public Performer::Stage {
public:
    explicit RecordingStage(std::shared_ptr<const CharacterData> character)
        : frames_(character)
        , size_(character->size)
    {
    }
    QRect frame() const override { return QRect(topLeft, size_); }
    QRect availableAt(QPoint) const override { return QRect(0, 0, 1280, 1024); }
    void moveTo(QPoint point) override { topLeft = point; }
    void draw(const FigurePose& pose, FrameNeed need) override
    {
        pose_ = pose;
        if (need == FrameNeed::Changed && !frames_.looksChanged(pose, 1))
            return;
        const QImage& image = frames_.show(pose, 1, 1).image;
        framesShown += image.cacheKey() != shown.cacheKey();
        shown = image;
    }
    bool looksChanged(const FigurePose& pose) override { return frames_.looksChanged(pose, 1); }
    // The pose he was last given, drawn or not.
    const FigurePose& pose() const { return pose_; }
    void reportShown(bool) override {}
    void showWindow() override {}
    void hideWindow() override {}
    void playSound(const QString&) override {}
    void stopSounds() override {}
    void reportDone() override { ++done; }

    QPoint topLeft{100, 100};
    QImage shown;
    int framesShown = 0;
    int done = 0;

private:
    FigureFrames frames_;
    FigurePose pose_;
    QSize size_;
};

// A voice whose speech lasts `speechMs` of the stepped clock, or never ends.
class SteppedSpeech : public SpeechChannel {
public:
    explicit SteppedSpeech(const PerformerTime& now)
        : now_(now)
    {
    }
    void setVoice(const VoiceSettings&) override {}
    void setVoiceOn(bool on) override { voiceOn = on; }
    void speak(const QString& text, const QRect&) override
    {
        spoken << text;
        heard << voiceOn;
        if (speechMs)
            endsAt = now_ + *speechMs;
        speaking = true;
    }
    void setAnchor(const QRect&) override {}
    void stop() override
    {
        if (speaking)
            ++stopped;
        finish();
    }
    // Ends the speech as the real voice does: finished() at once.
    void finish()
    {
        endsAt.reset();
        if (std::exchange(speaking, false))
            emit finished();
    }
    void hideBalloon() override {}
    void setOutOfSight(bool) override {}
    bool isSpeaking() const override { return speaking; }

    QStringList spoken;
    QList<bool> heard;
    bool voiceOn = true;
    bool speaking = false;
    int stopped = 0;
    std::optional<int> speechMs = 300;  // none: the speech never reports its end
    std::optional<PerformerTime> endsAt;

private:
    const PerformerTime& now_;
};

Request request(Request::Kind kind, const QString& text = {})
{
    Request made;
    made.kind = kind;
    made.text = text;
    return made;
}

// A performer fed from its queue as the engine feeds it, on a clock that only the test moves.
class SteppedPerformer {
public:
    explicit SteppedPerformer(std::shared_ptr<const CharacterData> character)
        : stage(character)
        , speech(now)
        , performer(character, upcoming, stage, speech)
    {
        QObject::connect(&speech, &SpeechChannel::finished, [this] { performer.speechFinished(now); });
    }

    // Queues `requests` and steps the clock until all are done and he is at rest.
    bool performAll(std::vector<Request> requests, PerformerTime limitMs = 60000)
    {
        for (Request& queued : requests)
            upcoming.push(std::move(queued));
        return stepUntil([&] { return !upcoming.peek() && stage.done == started && atRest(); }, limitMs);
    }
    // Steps from one wake to the next (or the end of a speech) until `done`; false when
    // nothing is left to wake him or `limitMs` passes first.
    bool stepUntil(const std::function<bool()>& done, PerformerTime limitMs = 60000)
    {
        const PerformerTime end = now + limitMs;
        while (!done()) {
            if (stage.done == started && upcoming.peek()) {
                const Request next = *upcoming.takeNext();
                ++started;
                if (onStart)
                    onStart(next);
                performer.perform(next, now);
                continue;
            }
            const std::optional<PerformerTime> at = performer.wakeAt();
            if (speech.endsAt && (!at || *speech.endsAt <= *at)) {
                now = std::max(now, *speech.endsAt);
                speech.finish();
                continue;
            }
            if (!at || *at > end)
                return false;
            now = std::max(now, *at);
            performer.advanceTo(now);
        }
        return true;
    }
    bool atRest() const
    {
        return performer.activity() == FigureActivity::Resting || performer.activity() == FigureActivity::Hidden;
    }

    PerformerTime now = 0;
    RequestQueue upcoming;
    RecordingStage stage;
    SteppedSpeech speech;
    Performer performer;
    int started = 0;
    std::function<void(const Request&)> onStart;
};

std::shared_ptr<const CharacterData> merlin()
{
    CharacterLibrary library;
    return library.load(QStringLiteral("Merlin.acs"));
}

std::shared_ptr<const CharacterData> tiny()
{
    return std::make_shared<const CharacterData>(CharacterParser::parse(QJsonDocument(tinyCharacter()).toJson()));
}

// Standing still costs nothing: no frame is drawn but a blink's two, and the next thing
// he does of his own accord is a gesture 20 to 40 seconds on.
TEST(Performer, StandingStillHeWakesOnlyToBlinkUntilHisFirstGesture)
{
    SteppedPerformer figure(merlin());
    ASSERT_TRUE(figure.performAll({request(Request::Kind::Show)}));
    const PerformerTime restedAt = figure.now;
    const int framesBefore = figure.stage.framesShown;
    int wakes = 0;
    while (figure.performer.activity() == FigureActivity::Resting) {
        const std::optional<PerformerTime> at = figure.performer.wakeAt();
        ASSERT_TRUE(at.has_value()) << "nothing planned";
        figure.now = *at;
        figure.performer.advanceTo(figure.now);
        ++wakes;
    }
    EXPECT_EQ(figure.performer.activity(), FigureActivity::Idling);
    EXPECT_GE(figure.now - restedAt, 20000);
    EXPECT_LT(figure.now - restedAt, 40000 + 130);
    // A blink every 2.5 to 6.5 s, eyes shut and open again: a frame each.
    EXPECT_GE(wakes, 2 * 20000 / 6630);
    EXPECT_LE(wakes, 2 * 40130 / 2500 + 2);
    EXPECT_LE(figure.stage.framesShown - framesBefore, wakes);
}

TEST(Performer, QuietNothingWakesHimYetHeDoesWhatHeIsAsked)
{
    SteppedPerformer figure(tiny());
    ASSERT_TRUE(figure.performAll({request(Request::Kind::Show)}));
    ASSERT_TRUE(figure.performer.wakeAt().has_value());

    figure.performer.setQuiet(true, figure.now);
    // A blink under way still opens his eyes; then nothing is planned.
    ASSERT_TRUE(figure.stepUntil([&] { return !figure.performer.wakeAt(); }, 200));
    ASSERT_TRUE(figure.performAll({request(Request::Kind::Play, "Wave"), request(Request::Kind::Speak, "Still here")}));
    EXPECT_EQ(figure.speech.spoken, QStringList{"Still here"});
    EXPECT_FALSE(figure.performer.wakeAt().has_value());

    figure.performer.setQuiet(false, figure.now);
    ASSERT_TRUE(figure.performer.wakeAt().has_value());
    EXPECT_LE(*figure.performer.wakeAt() - figure.now, 6500);
    EXPECT_TRUE(figure.stepUntil([&] { return figure.performer.activity() == FigureActivity::Idling; }, 40130));
}

// A thought shows the balloon without a sound and keeps his mouth shut; the user's choice
// of no voice holds for every sentence, and a thought ends with the voice as it was.
TEST(Performer, AThoughtIsNeverHeardAndTheUsersVoiceChoiceHolds)
{
    SteppedPerformer figure(tiny());
    ASSERT_TRUE(figure.performAll({request(Request::Kind::Show), request(Request::Kind::Think, "Hmm"),
                                   request(Request::Kind::Speak, "Aloud")}));
    figure.performer.setVoiceOn(false);
    ASSERT_TRUE(figure.performAll({request(Request::Kind::Speak, "Unheard")}));
    figure.performer.setVoiceOn(true);
    ASSERT_TRUE(figure.performAll({request(Request::Kind::Speak, "Heard again")}));
    EXPECT_EQ(figure.speech.spoken, (QStringList{"Hmm", "Aloud", "Unheard", "Heard again"}));
    EXPECT_EQ(figure.speech.heard, (QList<bool>{false, true, false, true}));
    EXPECT_TRUE(figure.speech.voiceOn);
}

// A speech whose end never comes is stopped by the clock: 5 s and a quarter second a
// character after it began, or 15 s after its mouth last moved, whichever is later.
TEST(Performer, ASpeechThatNeverEndsIsStoppedUnlessItsMouthStillMoves)
{
    SteppedPerformer figure(tiny());
    ASSERT_TRUE(figure.performAll({request(Request::Kind::Show)}));
    figure.speech.speechMs.reset();
    PerformerTime startedAt = 0;
    figure.onStart = [&](const Request&) { startedAt = figure.now; };

    figure.upcoming.push(request(Request::Kind::Speak, "Hello"));
    ASSERT_TRUE(figure.stepUntil([&] { return figure.speech.stopped == 1; }));
    EXPECT_EQ(figure.now - startedAt, 5000 + 5 * 250);
    ASSERT_TRUE(figure.performAll({}));

    figure.upcoming.push(request(Request::Kind::Speak, "Hello"));
    ASSERT_TRUE(figure.stepUntil([&] { return figure.speech.spoken.size() == 2; }));
    ASSERT_TRUE(figure.stepUntil([&] { return figure.now >= startedAt + 6000; }));
    ASSERT_EQ(figure.speech.stopped, 1);
    const PerformerTime movedAt = figure.now;
    figure.performer.mouthMoved(Viseme::Open, movedAt);
    ASSERT_TRUE(figure.stepUntil([&] { return figure.speech.stopped == 2; }));
    EXPECT_EQ(figure.now - movedAt, 15000);
    EXPECT_TRUE(figure.performAll({}));
}

// Only a frame that looks different is drawn: a held pose is not drawn again, nor a move
// too small to see, and his own slow gestures take a frame at most every 60 ms, where
// what he is asked to do takes one every 30 ms. The last frame is the exact rest picture.
TEST(Performer, DrawsOnlyTheFramesThatLookDifferentAndEndsOnTheExactRestPicture)
{
    struct Case {
        const char* animation;
        int fewest;
        int most;
    };
    // The glance turns his head and eyes a few pixels four times and holds still between;
    // stroking the beard (2.9 s) moves his hand all along, not from key to key.
    for (const Case& gesture : {Case{"IdleLookAround", 4, 18}, Case{"IdleStrokeBeard", 12, 2900 / 60 + 1}}) {
        SCOPED_TRACE(gesture.animation);
        SteppedPerformer figure(merlin());
        ASSERT_TRUE(figure.performAll({request(Request::Kind::Show)}));
        figure.performer.setQuiet(true, figure.now);  // no blink among the frames counted
        ASSERT_TRUE(figure.stepUntil([&] { return !figure.performer.wakeAt(); }, 200));
        const int before = figure.stage.framesShown;
        ASSERT_TRUE(figure.performAll({request(Request::Kind::Play, gesture.animation)}));
        const int frames = figure.stage.framesShown - before;
        EXPECT_GE(frames, gesture.fewest) << "the gesture was not shown";
        EXPECT_LE(frames, gesture.most);
        FigureRenderer renderer(merlin());
        EXPECT_EQ(figure.stage.shown, renderer.render(FigurePose::rest(*merlin()), 1));
    }
}

// The sentence queued behind a gesture that leads into speech begins at the gesture's
// speak mark, also where the gesture holds still and no frame of it is due.
TEST(Performer, TheSentenceBehindAGestureBeginsAtItsSpeakMarkWhileThePoseHoldsStill)
{
    QJsonObject character = tinyCharacter();
    QJsonObject animations = character["animations"].toObject();
    const QJsonObject raised{{"arm", QJsonObject{{"rotate", 30}}}};
    animations["Lead"] = QJsonObject{
        {"keys", QJsonArray{QJsonObject{{"at", 0}, {"poses", raised}}, QJsonObject{{"at", 600}, {"poses", raised}}}},
        {"speakFrom", 100}};
    character["animations"] = animations;
    SteppedPerformer figure(std::make_shared<const CharacterData>(CharacterParser::parse(QJsonDocument(character).toJson())));
    ASSERT_TRUE(figure.performAll({request(Request::Kind::Show)}));
    QList<PerformerTime> startedAt;
    figure.onStart = [&](const Request&) { startedAt << figure.now; };
    ASSERT_TRUE(figure.performAll({request(Request::Kind::Play, "Lead"), request(Request::Kind::Speak, "Now")}));
    ASSERT_EQ(startedAt.size(), 2);
    EXPECT_EQ(startedAt[1] - startedAt[0], 100);
}

TEST(Performer, AnAnimationHoldsItsLastPoseOnlyForItsContinuation)
{
    SteppedPerformer figure(tiny());
    const size_t arm = size_t(tiny()->partIndex("arm"));
    QList<double> armAtStart;
    figure.onStart = [&](const Request& next) {
        if (next.kind == Request::Kind::Play && next.text != "Hold")
            armAtStart << figure.stage.pose().parts[arm].rotation;
    };
    ASSERT_TRUE(figure.performAll({request(Request::Kind::Show), request(Request::Kind::Play, "Hold"),
                                   request(Request::Kind::Play, "Release"),  // starts from the raised arm
                                   request(Request::Kind::Play, "Hold"),
                                   request(Request::Kind::Play, "Wave")}));  // not its continuation: back to rest first
    EXPECT_EQ(armAtStart, (QList<double>{30.0, 0.0}));
}

// A walk takes the time it is given, eased in and out, and ends exactly where it was sent.
TEST(Performer, AWalkTakesItsTimeAndEndsAtItsTarget)
{
    SteppedPerformer figure(tiny());
    ASSERT_TRUE(figure.performAll({request(Request::Kind::Show)}));
    Request walk = request(Request::Kind::MoveTo);
    walk.target = QPoint(300, 100);
    walk.speedMs = 400;
    const PerformerTime start = figure.now;
    figure.upcoming.push(walk);
    ASSERT_TRUE(figure.stepUntil([&] { return figure.now >= start + 200; }));
    EXPECT_GT(figure.stage.topLeft.x(), 150);
    EXPECT_LT(figure.stage.topLeft.x(), 250);
    ASSERT_TRUE(figure.performAll({}));
    EXPECT_EQ(figure.stage.topLeft, QPoint(300, 100));
    EXPECT_GE(figure.now - start, 400);
}

} // namespace
