// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/engine/PoseTimeline.h"

#include <algorithm>
#include <cmath>

namespace vellori {

namespace {

PartPose restPose(const RigPart& part)
{
    PartPose pose;
    // A part hidden at rest still gets an entry, so an index into the pose is the same as an index
    // into the rig.
    pose.visible = !part.hiddenAtRest;
    return pose;
}

double mix(double from, double to, double progress)
{
    return from + (to - from) * progress;
}

} // namespace

// Gives one entry per rig part, in the rig's order. The constructor below writes into these
// entries by part index, and blend() pairs two poses entry by entry.
FigurePose FigurePose::rest(const CharacterData& character)
{
    FigurePose pose;
    pose.parts.reserve(character.parts.size());
    for (const RigPart& part : character.parts)
        pose.parts.push_back(restPose(part));
    return pose;
}

// Progress outside 0 to 1 is clamped before easing, but the result may still leave that range:
// OutBack passes 1 on its way and settles back.
double applyEasing(Easing easing, double progress)
{
    const double p = std::clamp(progress, 0.0, 1.0);
    switch (easing) {
    case Easing::Linear:
        return p;
    case Easing::In:
        return p * p;
    case Easing::Out:
        return 1 - (1 - p) * (1 - p);
    case Easing::InOut:
        // Two cubic halves that meet at 0.5: progress 0.25 gives 4 * 0.015625 = 0.0625, and 0.75
        // gives 1 - 0.125 / 2 = 0.9375.
        return p < 0.5 ? 4 * p * p * p : 1 - std::pow(-2 * p + 2, 3) / 2;
    case Easing::OutBack: {
        constexpr double overshoot = 1.70158;
        // At progress 0.5 this is about 1 - 0.338 + 0.425 = 1.088, so a blended part swings some 9
        // percent past its key before it comes back.
        return 1 + (overshoot + 1) * std::pow(p - 1, 3) + overshoot * std::pow(p - 1, 2);
    }
    }
    return p;
}

PoseTimeline::PoseTimeline(const CharacterData& character, const Animation& animation, FigurePose start)
    : start_(std::move(start))
    , duration_(animation.duration)
    , loop_(animation.loop)
{
    for (const Keyframe& key : animation.keys) {
        // Each key is built up from the rest pose, not from the key before it: a part the key does
        // not name goes back to rest there.
        FigurePose pose = FigurePose::rest(character);
        for (const auto& [index, partPose] : key.poses)
            pose.parts[size_t(index)] = partPose;
        pose.mouth = key.mouth.value_or(Viseme::Rest);
        pose.eyesClosed = key.eyesClosed;
        times_.push_back(key.at);
        easings_.push_back(key.easing);
        if (!key.sound.isEmpty())
            sounds_.emplace_back(key.at, key.sound);
        keyPoses_.push_back(std::move(pose));
    }
}

PoseTimeline::PoseTimeline(std::vector<int> times, std::vector<Easing> easings, std::vector<FigurePose> keyPoses,
                           FigurePose start, int duration, bool loop)
    : times_(std::move(times))
    , easings_(std::move(easings))
    , keyPoses_(std::move(keyPoses))
    , start_(std::move(start))
    , duration_(duration)
    , loop_(loop)
{
}

// A single key at the end makes the whole clip one blend. At `durationMs` poseAt() finds no later
// key and returns the target pose itself.
PoseTimeline PoseTimeline::toRest(const CharacterData& character, FigurePose start, int durationMs)
{
    FigurePose rest = FigurePose::rest(character);
    rest.mouth = start.mouth;  // the mouth shuts at the end, not halfway
    return PoseTimeline({durationMs}, {Easing::InOut}, {rest}, std::move(start), durationMs, false);
}

// Blends the last key reached with the one after it. The key times must ascend for the search, and
// there must be at least one key, since the last pose is read without a check.
FigurePose PoseTimeline::poseAt(int elapsedMs) const
{
    int local = std::max(0, elapsedMs);
    bool firstCycle = true;
    // A loop of no length is treated as a clip played once, which keeps the remainder below from
    // dividing by zero.
    if (loop_ && duration_ > 0) {
        firstCycle = local < duration_;
        local %= duration_;
    } else {
        local = std::min(local, duration_);
    }
    // Finds the first key strictly later than `local`, so a key counts as reached at its own time:
    // with keys at 100, 200 and 300, a time of 200 gives index 2 and a blend that starts exactly
    // at the second key.
    const auto next = std::upper_bound(times_.begin(), times_.end(), local);
    const size_t index = size_t(next - times_.begin());
    // Past the last key its pose holds until the clip or the cycle ends.
    if (index == times_.size())
        return keyPoses_.back();
    // Before the first key the blend comes from `start_`, but only in the first cycle. Later
    // cycles come from the last key, which closes the loop without a jump.
    const FigurePose& from = index > 0 ? keyPoses_[index - 1] : (firstCycle ? start_ : keyPoses_.back());
    const int fromTime = index > 0 ? times_[index - 1] : 0;
    const int span = times_[index] - fromTime;
    const double progress = span > 0 ? applyEasing(easings_[index], double(local - fromTime) / span) : 1.0;
    FigurePose pose = blend(from, keyPoses_[index], progress);
    // Mouth and eyes change at keys, they do not morph.
    pose.mouth = from.mouth;
    pose.eyesClosed = from.eyesClosed;
    return pose;
}

QStringList PoseTimeline::soundsReached(int afterMs, int upToMs) const
{
    QStringList reached;
    for (const auto& [at, sound] : sounds_) {
        if (loop_ && duration_ > 0) {
            // How many times the key has come round by each moment; a frame may span a wrap.
            const auto cycles = [&](int ms) { return int(std::floor(double(ms - at) / duration_)); };
            // The floor matters below zero: for a key at 0 in a loop of 1000, -1 gives cycle -1
            // and 0 gives cycle 0, so the key is reached, where integer division would give 0 for
            // both. A span of several cycles still adds the sound once.
            if (cycles(upToMs) > cycles(afterMs))
                reached << sound;
        } else if (at > afterMs && at <= upToMs) {
            reached << sound;
        }
    }
    return reached;
}

FigurePose PoseTimeline::blend(const FigurePose& from, const FigurePose& to, double progress)
{
    FigurePose pose = to;
    for (size_t index = 0; index < pose.parts.size() && index < from.parts.size(); ++index) {
        // A part that comes or goes fades where it is: the hidden end takes the visible
        // end's place with no opacity, so a prop never flies in from its rest place.
        PartPose a = from.parts[index];
        PartPose& b = pose.parts[index];
        if (a.visible != b.visible) {
            // `a` is a copy, so `from` stays untouched when it is the hidden end. A part that goes
            // away stays visible at falling opacity during the blend; its hidden flag returns once
            // poseAt() hands out the key pose itself.
            PartPose& hidden = a.visible ? b : a;
            hidden = a.visible ? a : b;
            hidden.opacity = 0;
            hidden.visible = true;
        }
        b.rotation = mix(a.rotation, b.rotation, progress);
        b.x = mix(a.x, b.x, progress);
        b.y = mix(a.y, b.y, progress);
        b.scaleX = mix(a.scaleX, b.scaleX, progress);
        b.scaleY = mix(a.scaleY, b.scaleY, progress);
        b.opacity = mix(a.opacity, b.opacity, progress);
    }
    return pose;
}

} // namespace vellori
