// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the figure does from moment to moment: one request at a time (appear, move, play,
// speak, disappear) through the animation clips that perform it, and his own blinks and
// gestures between requests. It keeps no clock: each call says what time it is, so it
// runs as fast as it is stepped, and it acts on the world only through its Stage and
// his voice.

#include <memory>
#include <optional>
#include <QPoint>
#include <QRect>
#include <QString>

#include "character/engine/PoseTimeline.h"
#include "character/engine/RequestQueue.h"
#include "character/speech/SpeechChannel.h"

namespace vellori {

enum class FigureActivity { Hidden, Resting, Appearing, Disappearing, Playing, Returning, Moving, Speaking, Idling };

// Milliseconds on a clock of the caller's choosing that never goes back.
using PerformerTime = qint64;

class Performer {
public:
    // Where he performs: his window and his sounds.
    class Stage {
    public:
        virtual ~Stage() = default;
        // His frame in global logical pixels, and the area a window may use around a point.
        virtual QRect frame() const = 0;
        virtual QRect availableAt(QPoint point) const = 0;
        virtual void moveTo(QPoint topLeft) = 0;
        // `Changed` leaves a pose undrawn that would look as the frame on screen does.
        virtual void draw(const FigurePose& pose, FrameNeed need) = 0;
        virtual bool looksChanged(const FigurePose& pose) = 0;
        virtual void reportShown(bool shown) = 0;
        virtual void showWindow() = 0;
        virtual void hideWindow() = 0;
        virtual void playSound(const QString& file) = 0;
        virtual void stopSounds() = 0;
        virtual void reportDone() = 0;
    };

    // `upcoming` holds the requests waiting behind the one performed: a gesture may hand
    // over to the sentence or the continuation queued next.
    Performer(std::shared_ptr<const CharacterData> character, const RequestQueue& upcoming, Stage& stage,
              SpeechChannel& speech);

    // Starts one request; the stage hears reportDone() when it is over (possibly at once).
    void perform(const Request& request, PerformerTime now);
    // Ends the running request now, speech included, leaving him where he stands.
    void interrupt(PerformerTime now);
    // His voice finished or was stopped.
    void speechFinished(PerformerTime now);
    // His voice shaped his mouth: a speech that still moves has not stalled.
    void mouthMoved(Viseme mouth, PerformerTime now);
    // The user's choice; off, he speaks with the balloon alone. A thought is never heard.
    void setVoiceOn(bool on);
    // Quiet, he makes no gesture of his own, not even a blink.
    void setQuiet(bool quiet, PerformerTime now);
    // Does what has come due by `now`: the next frame, a blink, a gesture of his own.
    void advanceTo(PerformerTime now);
    // When advanceTo() next has something to do; none while nothing is to happen.
    std::optional<PerformerTime> wakeAt() const;
    // Draws the pose on screen again, as after a change of size.
    void redraw();
    // The screens changed under a walk: it ends at `target` instead.
    void redirectWalk(QPoint target);
    std::optional<QPoint> walkTarget() const;

    FigureActivity activity() const { return activity_; }
    bool isShown() const { return shown_; }

private:
    enum class Voice { Heard, Silent };

    void appear(PerformerTime now);
    void startMove(QPoint target, int durationMs, PerformerTime now);
    void startSpeaking(const QString& text, Voice voice, PerformerTime now);
    void pointAt(QPoint point, PerformerTime now);
    void startClip(const QString& animation, FigureActivity activity, PerformerTime now);
    void startReturn(FigureActivity next, PerformerTime now);
    void runClip(PoseTimeline timeline, FigureActivity activity, int frameStepMs, PerformerTime now);
    void stopClip();
    void showFrame(PerformerTime now);
    int nextFrameDelay(int elapsedMs);
    bool clipEndedAt(int elapsedMs) const;
    // Whether the clip playing has reached where the sentence queued behind it may begin.
    bool speechMayBeginAt(int elapsedMs) const;
    void onClipEnded(PerformerTime now);
    void settle(PerformerTime now);
    void finishRequest();
    void rest(PerformerTime now);
    void idle(PerformerTime now);
    void blink(PerformerTime now);
    void scheduleBlink(PerformerTime now);
    // `pose` with the speaking mouth and the blink on it.
    FigurePose shownPose(FigurePose pose) const;
    void draw(FrameNeed need);

    std::shared_ptr<const CharacterData> character_;
    const RequestQueue& upcoming_;
    Stage& stage_;
    SpeechChannel& speech_;

    FigureActivity activity_ = FigureActivity::Hidden;
    bool shown_ = false;
    bool quiet_ = false;
    bool requestActive_ = false;
    bool holdingPose_ = false;
    bool speakingOverClip_ = false;  // speaking while a played clip goes on to its end
    std::optional<Request> deferred_;  // waits for the appearing animation
    QString playing_;
    QString gestureAfterMove_;  // GestureAt: the gesture once he has walked up to the point

    std::optional<PoseTimeline> timeline_;
    FigurePose pose_;
    PerformerTime clipStart_ = 0;
    std::optional<PerformerTime> nextFrameAt_;
    int soundedUntilMs_ = -1;  // keys up to here have had their sounds
    int frameStepMs_ = 0;      // how far apart the frames of this clip may be
    QPoint moveFrom_;
    QPoint moveTo_;
    int moveDuration_ = 0;

    std::optional<PerformerTime> idleAt_;
    std::optional<PerformerTime> blinkAt_;
    bool blinking_ = false;
    std::optional<Viseme> mouth_;  // the mouth the voice shapes now; none when it is silent
    bool voiceOn_ = true;
    bool thinking_ = false;  // the balloon runs without the voice
    // A speech that has not ended by then never will: it is stopped.
    std::optional<PerformerTime> speechGivenUpAt_;
};

} // namespace vellori
