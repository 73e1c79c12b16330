// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What one character file holds once loaded: art, rig, animations, mouth shapes and voice.

#include <map>
#include <optional>
#include <vector>
#include <QByteArray>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>

#include "character/speech/VoiceSettings.h"

namespace vellori {

enum class Easing { Linear, In, Out, InOut, OutBack };

// A part's pose relative to its rest position in the art; the identity is the rest pose.
struct PartPose {
    double rotation = 0;  // degrees, clockwise, about the part's pivot
    double x = 0;         // offset in art pixels
    double y = 0;
    double scaleX = 1;
    double scaleY = 1;
    double opacity = 1;
    bool visible = true;

    bool operator==(const PartPose&) const = default;
};

// Index 0 of every rig is the whole figure; its pivot is where he stands.
constexpr int FigurePart = 0;

struct RigPart {
    QString id;                 // element id in the art ("figure" for the root, which has no art)
    int parent = -1;            // index of the parent part, -1 only for the root
    QPointF pivot;
    int z = 0;
    bool hiddenAtRest = false;  // props: only shown by the animations that use them
};

struct Keyframe {
    int at = 0;                            // ms from the animation's start
    Easing easing = Easing::InOut;         // how the segment that ends here moves
    std::map<int, PartPose> poses;         // part index -> pose; parts left out are at rest
    std::optional<Viseme> mouth;           // held from this key to the next
    bool eyesClosed = false;
    QString sound;                         // absolute path of a sound played once on reaching this key
};

struct Animation {
    QString name;
    int duration = 0;         // ms; for loops, the length of one cycle
    bool loop = false;
    QString continuedBy;      // an animation that may start from this one's last pose
    // From here (ms) a sentence said right after it may begin, the rest playing under the
    // voice: a gesture that leads into speech need not finish before the first word.
    std::optional<int> speakFrom;
    std::vector<Keyframe> keys;
};

// The animations the engine plays by itself rather than by request.
struct CharacterRoles {
    QString appear;
    QString disappear;
    QString moveLeft;
    QString moveRight;
    QString moveUp;
    QString moveDown;
    QString speaking;
    QStringList idle;
    // Optional gestures that point at something on the screen's left or right of him.
    QString pointLeft;
    QString pointRight;
};

struct CharacterData {
    QString name;
    QSize size;                  // logical pixels of the figure window
    VoiceSettings voice;
    QByteArray art;              // SVG document whose viewBox is 0 0 width height
    std::vector<RigPart> parts;  // parents come before their children
    std::map<Viseme, std::vector<int>> mouths;  // part indices shown for each mouth shape
    std::vector<int> eyesOpen;
    std::vector<int> eyesClosed;
    CharacterRoles roles;
    std::map<QString, Animation> animations;  // keyed by lower-case name

    const Animation* animation(const QString& name) const
    {
        const auto found = animations.find(name.toLower());
        return found == animations.end() ? nullptr : &found->second;
    }
    int partIndex(const QString& id) const
    {
        for (size_t index = 0; index < parts.size(); ++index) {
            if (parts[index].id == id)
                return int(index);
        }
        return -1;
    }
};

} // namespace vellori
