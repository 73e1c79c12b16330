// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "character/engine/CharacterParser.h"
#include "character/engine/PoseTimeline.h"

using namespace vellori;
using namespace vellori::testing;

namespace {

// Samples timelines built from a few short keys at chosen times and compares rotation, opacity,
// mouth, eyes and sounds with worked values. GoogleTest makes a fresh fixture for each test, which
// parses the tiny character again and looks up its arm and prop. The helpers build poses, put them
// into keys and wrap the keys in an animation; a PoseTimeline then joins that animation to a start
// pose. Poses are asked for by time, while sounds are asked for by a span between two times.
class PoseTimelineTest : public ::testing::Test {
protected:
    CharacterData character = CharacterParser::parse(QJsonDocument(tinyCharacter()).toJson());
    // Members are initialised in the order they are declared, so character has to stay above the
    // two indices read from it.
    int arm = character.partIndex("arm");
    int prop = character.partIndex("prop");

    // The keys must not be empty and must come in rising order, because the duration is taken from
    // the last one: keys at 100 and 200 give 200.
    Animation animation(std::vector<Keyframe> keys, bool loop = false)
    {
        Animation result;
        result.name = "Test";
        result.keys = std::move(keys);
        // Reads result.keys rather than the parameter, whose contents were moved out on the line
        // above.
        result.duration = result.keys.back().at;
        result.loop = loop;
        return result;
    }
    // A part left out of poses is taken to be at rest at this key, which is how key(200) brings
    // the arm or the prop back in the tests below.
    static Keyframe key(int at, std::map<int, PartPose> poses = {}, Easing easing = Easing::Linear)
    {
        Keyframe result;
        result.at = at;
        result.easing = easing;
        result.poses = std::move(poses);
        return result;
    }
    static PartPose turned(double degrees)
    {
        PartPose pose;
        pose.rotation = degrees;
        return pose;
    }
};

TEST_F(PoseTimelineTest, StartsFromTheGivenPoseAndInterpolatesBetweenKeys)
{
    FigurePose start = FigurePose::rest(character);
    start.parts[size_t(arm)].rotation = -20;
    const PoseTimeline timeline(character, animation({key(100, {{arm, turned(40)}}), key(200)}), start);
    EXPECT_DOUBLE_EQ(timeline.poseAt(0).parts[size_t(arm)].rotation, -20);
    // Halfway to the key at 100: -20 + (40 - -20) * 0.5 = 10.
    EXPECT_DOUBLE_EQ(timeline.poseAt(50).parts[size_t(arm)].rotation, 10);
    EXPECT_DOUBLE_EQ(timeline.poseAt(100).parts[size_t(arm)].rotation, 40);
    // The key at 200 does not name the arm, so it heads for the rest angle 0: halfway from 40 is
    // 20.
    EXPECT_DOUBLE_EQ(timeline.poseAt(150).parts[size_t(arm)].rotation, 20);  // back towards rest
    EXPECT_DOUBLE_EQ(timeline.poseAt(900).parts[size_t(arm)].rotation, 0);   // holds the last key
    EXPECT_FALSE(timeline.isFinishedAt(199));
    // The end counts as finished: 199 is still running, 200 is not.
    EXPECT_TRUE(timeline.isFinishedAt(200));
}

TEST_F(PoseTimelineTest, LoopsWrapFromTheLastKeyAndNeverFinish)
{
    const PoseTimeline timeline(character, animation({key(100, {{arm, turned(40)}}), key(200, {{arm, turned(80)}})}, true),
                                FigurePose::rest(character));
    EXPECT_DOUBLE_EQ(timeline.poseAt(50).parts[size_t(arm)].rotation, 20);   // first cycle: from the start pose
    // Time 250 is 50 into the second cycle, which blends from the last key's 80 to the first key's
    // 40, so halfway is 60; starting from rest again would give 20.
    EXPECT_DOUBLE_EQ(timeline.poseAt(250).parts[size_t(arm)].rotation, 60);  // later cycles: from the last key
    EXPECT_FALSE(timeline.isFinishedAt(100000));
}

TEST_F(PoseTimelineTest, EasingsKeepTheirEndsAndOutBackOvershoots)
{
    for (Easing easing : {Easing::Linear, Easing::In, Easing::Out, Easing::InOut, Easing::OutBack}) {
        // The ends must map to 0 and 1, or a part would jump as it passes from one key to the
        // next. The tolerance allows for floating-point rounding.
        EXPECT_NEAR(applyEasing(easing, 0), 0, 1e-9);
        EXPECT_NEAR(applyEasing(easing, 1), 1, 1e-9);
    }
    EXPECT_LT(applyEasing(Easing::In, 0.5), 0.5);
    EXPECT_GT(applyEasing(Easing::Out, 0.5), 0.5);
    // A value above 1 carries a part past the key's pose before it settles back on it.
    EXPECT_GT(applyEasing(Easing::OutBack, 0.8), 1.0);
}

TEST_F(PoseTimelineTest, PropsFadeInWhereTheyAppearInsteadOfFlyingIn)
{
    PartPose shown;
    shown.visible = true;
    shown.x = 30;
    const PoseTimeline timeline(character, animation({key(100, {{prop, shown}}), key(200)}), FigurePose::rest(character));
    EXPECT_DOUBLE_EQ(timeline.poseAt(0).parts[size_t(prop)].opacity, 0);
    const PartPose half = timeline.poseAt(50).parts[size_t(prop)];
    EXPECT_TRUE(half.visible);
    // The position is the key's own from the start of the fade; blending it as rotation is blended
    // would give 15 here.
    EXPECT_DOUBLE_EQ(half.x, 30);
    EXPECT_DOUBLE_EQ(half.opacity, 0.5);
    const PartPose leaving = timeline.poseAt(150).parts[size_t(prop)];
    // On the way out the prop keeps the place it is leaving, and the opacity alone falls towards
    // 0.
    EXPECT_DOUBLE_EQ(leaving.x, 30);
    EXPECT_DOUBLE_EQ(leaving.opacity, 0.5);
    // Once the key that leaves it out is reached, the prop is hidden and not just transparent.
    EXPECT_FALSE(timeline.poseAt(200).parts[size_t(prop)].visible);
}

TEST_F(PoseTimelineTest, MouthAndEyesChangeAtKeysAndReturnToRest)
{
    Keyframe open = key(100);
    open.mouth = Viseme::Wide;
    open.eyesClosed = true;
    const PoseTimeline timeline(character, animation({open, key(200)}), FigurePose::rest(character));
    // Mouth and eyes have no in-between state, so the old value holds until the very time of the
    // next key.
    EXPECT_EQ(timeline.poseAt(99).mouth, Viseme::Rest);
    EXPECT_EQ(timeline.poseAt(100).mouth, Viseme::Wide);
    EXPECT_TRUE(timeline.poseAt(150).eyesClosed);
    EXPECT_EQ(timeline.poseAt(200).mouth, Viseme::Rest);
    EXPECT_FALSE(timeline.poseAt(200).eyesClosed);
}

TEST_F(PoseTimelineTest, ToRestBlendsBackOverItsDuration)
{
    FigurePose start = FigurePose::rest(character);
    start.parts[size_t(arm)].rotation = 90;
    const PoseTimeline back = PoseTimeline::toRest(character, start, 200);
    EXPECT_DOUBLE_EQ(back.poseAt(100).parts[size_t(arm)].rotation, 45);  // in-out easing is symmetric
    EXPECT_DOUBLE_EQ(back.poseAt(200).parts[size_t(arm)].rotation, 0);
}

} // namespace

namespace {

// A frame reports the sounds of the keys it passed: none twice, none skipped, each loop cycle anew.
TEST_F(PoseTimelineTest, SoundsAreReachedOnceAtTheirKeys)
{
    Keyframe start = key(0);
    start.sound = "start.wav";
    Keyframe middle = key(50);
    middle.sound = "middle.wav";
    const PoseTimeline once(character, animation({start, middle, key(100)}), FigurePose::rest(character));
    const PoseTimeline looped(character, animation({start, middle, key(100)}, true), FigurePose::rest(character));
    const struct {
        const PoseTimeline& timeline;
        // Exclusive, while upTo is inclusive, so spans laid end to end share no key. That is why
        // -1 is needed to hear the key at 0.
        int after;
        int upTo;
        QStringList sounds;
    } cases[] = {
        {once, -1, 0, {"start.wav"}},
        {once, 0, 49, {}},
        {once, 49, 50, {"middle.wav"}},
        {once, 50, 80, {}},
        {once, -1, 500, {"start.wav", "middle.wav"}},  // a stalled first frame still sounds both
        {once, 100, 300, {}},
        {looped, 60, 99, {}},
        {looped, 90, 120, {"start.wav"}},         // across the wrap
        {looped, 120, 160, {"middle.wav"}},       // second cycle
        {looped, 40, 210, {"start.wav", "middle.wav"}},
    };
    // The last row's span of 170 is longer than the 100-long loop and passes both sounding keys
    // twice (50, 100, 150, 200), yet each sound is expected once, in key order.
    for (const auto& row : cases)
        EXPECT_EQ(row.timeline.soundsReached(row.after, row.upTo), row.sounds) << row.after << ".." << row.upTo;
}

} // namespace
