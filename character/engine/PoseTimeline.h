// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pose of a figure at any moment of one animation, interpolated between its keyframes.

#include <utility>
#include <vector>
#include <QStringList>

#include "character/engine/CharacterData.h"

namespace vellori {

struct FigurePose {
    std::vector<PartPose> parts;  // one per rig part
    Viseme mouth = Viseme::Rest;
    bool eyesClosed = false;

    static FigurePose rest(const CharacterData& character);

    bool operator==(const FigurePose&) const = default;
};

// How a pose goes to the screen: exactly, or only if it would look other than what is there.
enum class FrameNeed { Exact, Changed };

double applyEasing(Easing easing, double progress);

class PoseTimeline {
public:
    // `start` is where the figure stands when the animation begins: the first key is
    // reached from it, so any animation can follow any other without a jump.
    PoseTimeline(const CharacterData& character, const Animation& animation, FigurePose start);
    // A blend from `start` back to the rest pose.
    static PoseTimeline toRest(const CharacterData& character, FigurePose start, int durationMs);

    FigurePose poseAt(int elapsedMs) const;
    bool isFinishedAt(int elapsedMs) const { return !loop_ && elapsedMs >= duration_; }
    // The sounds of the keys reached after `afterMs` up to and including `upToMs`, each
    // cycle of a loop anew; pass -1 as `afterMs` to include a key at the very start.
    QStringList soundsReached(int afterMs, int upToMs) const;
    int duration() const { return duration_; }

private:
    PoseTimeline(std::vector<int> times, std::vector<Easing> easings, std::vector<FigurePose> keyPoses,
                 FigurePose start, int duration, bool loop);
    static FigurePose blend(const FigurePose& from, const FigurePose& to, double progress);

    std::vector<int> times_;
    std::vector<Easing> easings_;
    std::vector<FigurePose> keyPoses_;
    FigurePose start_;
    int duration_ = 0;
    bool loop_ = false;
    std::vector<std::pair<int, QString>> sounds_;  // key time -> sound file
};

} // namespace vellori
