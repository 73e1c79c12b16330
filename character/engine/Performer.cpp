// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/engine/Performer.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <QRandomGenerator>

#include "character/engine/ScreenPlacement.h"

namespace vellori {

namespace {

constexpr int frameIntervalMs = 30;   // a little over 30 frames a second
// His idle gestures are slow, and they are what an idle desktop pays for: half the
// frames are enough for them, whoever asks for one.
constexpr int idleFrameIntervalMs = 2 * frameIntervalMs;
constexpr int returnMs = 250;         // blend back to rest after an animation
constexpr int holdBeforeSettleMs = 400;
constexpr int blinkMs = 130;
constexpr int firstIdleMs = 20000;
constexpr int walkToPointMs = 1000;
// How far ahead the next frame worth drawing is looked for: a held pose sleeps this long.
constexpr int lookAheadMs = 1000;
// A move without a given speed walks at this pace (logical pixels a second), taking at
// least a step's time and at most a second: a short way to a window is a few steps.
constexpr int walkingPixelsPerSecond = 400;
constexpr int shortestWalkMs = 300;
constexpr int longestWalkMs = 1000;
// A speech whose mouth has not moved for this long has stalled.
constexpr int speechStallMs = 15000;

// How long a speech may take before it is taken for stuck, unless its mouth still moves.
PerformerTime speechAllowanceMs(const QString& text)
{
    return std::min(120000, 5000 + 250 * int(text.size()));
}

int walkingMs(QPoint from, QPoint to)
{
    const double distance = std::hypot(double(to.x() - from.x()), double(to.y() - from.y()));
    return std::clamp(int(distance * 1000 / walkingPixelsPerSecond), shortestWalkMs, longestWalkMs);
}

int randomBetween(int low, int high)
{
    return int(QRandomGenerator::global()->bounded(low, high));
}

} // namespace

Performer::Performer(std::shared_ptr<const CharacterData> character, const RequestQueue& upcoming, Stage& stage,
                     SpeechChannel& speech)
    : character_(std::move(character))
    , upcoming_(upcoming)
    , stage_(stage)
    , speech_(speech)
    , pose_(FigurePose::rest(*character_))
{
}

void Performer::perform(const Request& request, PerformerTime now)
{
    requestActive_ = true;
    holdingPose_ = false;
    idleAt_.reset();
    switch (request.kind) {
    case Request::Kind::Show:
        if (shown_)
            return finishRequest();
        return appear(now);
    case Request::Kind::Hide:
        if (!shown_)
            return finishRequest();
        stage_.stopSounds();
        speech_.hideBalloon();
        return startClip(character_->roles.disappear, FigureActivity::Disappearing, now);
    case Request::Kind::MoveTo: {
        const QRect frame = stage_.frame();
        const QPoint target = clampToScreen(request.target, frame.size(),
                                            stage_.availableAt(request.target + frame.center() - frame.topLeft()));
        if (!shown_ || request.speedMs == 0 || target == frame.topLeft()) {
            stage_.moveTo(target);
            return finishRequest();
        }
        const int durationMs = request.speedMs == Request::walkingPace ? walkingMs(frame.topLeft(), target) : request.speedMs;
        return startMove(target, durationMs, now);
    }
    case Request::Kind::Play:
    case Request::Kind::Speak:
    case Request::Kind::Think:
    case Request::Kind::GestureAt:
        // A hidden character comes out before he acts.
        if (!shown_) {
            deferred_ = request;
            return appear(now);
        }
        if (request.kind == Request::Kind::Speak)
            return startSpeaking(request.text, Voice::Heard, now);
        if (request.kind == Request::Kind::Think)
            return startSpeaking(request.text, Voice::Silent, now);
        if (request.kind == Request::Kind::GestureAt)
            return pointAt(request.target, now);
        playing_ = request.text;
        return startClip(request.text, FigureActivity::Playing, now);
    }
}

void Performer::interrupt(PerformerTime)
{
    deferred_.reset();
    gestureAfterMove_.clear();
    speakingOverClip_ = false;
    const bool wasSpeaking = activity_ == FigureActivity::Speaking;
    // Set before the speech stops: the end it reports must find nothing left to finish.
    activity_ = shown_ ? FigureActivity::Resting : FigureActivity::Hidden;
    stopClip();
    stage_.stopSounds();
    speechGivenUpAt_.reset();
    if (wasSpeaking)
        speech_.stop();
    mouth_.reset();
    finishRequest();
}

void Performer::speechFinished(PerformerTime now)
{
    if (thinking_) {
        thinking_ = false;
        speech_.setVoiceOn(voiceOn_);
    }
    if (activity_ != FigureActivity::Speaking)
        return;
    speechGivenUpAt_.reset();
    mouth_.reset();
    // A short sentence said over a gesture: the gesture ends as it would have alone.
    if (speakingOverClip_) {
        speakingOverClip_ = false;
        activity_ = FigureActivity::Playing;
        return;
    }
    startReturn(FigureActivity::Returning, now);
}

void Performer::mouthMoved(Viseme mouth, PerformerTime now)
{
    // A thought keeps his mouth shut.
    if (!thinking_)
        mouth_ = mouth;
    // A long text is spoken whole: it is given up only once its mouth stops moving.
    if (activity_ == FigureActivity::Speaking && speechGivenUpAt_)
        speechGivenUpAt_ = std::max(*speechGivenUpAt_, now + speechStallMs);
}

void Performer::setVoiceOn(bool on)
{
    voiceOn_ = on;
    speech_.setVoiceOn(on && !thinking_);
}

void Performer::setQuiet(bool quiet, PerformerTime now)
{
    quiet_ = quiet;
    // Quiet from now on: a gesture of his own already under way still ends as usual.
    if (quiet && activity_ == FigureActivity::Resting && !holdingPose_)
        idleAt_.reset();
    else if (!quiet && activity_ == FigureActivity::Resting && !requestActive_ && !idleAt_)
        rest(now);
    if (shown_ && !blinking_)
        scheduleBlink(now);
}

void Performer::advanceTo(PerformerTime now)
{
    if (timeline_ && nextFrameAt_ && *nextFrameAt_ <= now)
        showFrame(now);
    if (idleAt_ && *idleAt_ <= now) {
        idleAt_.reset();
        idle(now);
    }
    if (blinkAt_ && *blinkAt_ <= now) {
        blinkAt_.reset();
        blink(now);
    }
    // Speech must end even if its audio never reports back; the end it reports comes back
    // through speechFinished().
    if (speechGivenUpAt_ && *speechGivenUpAt_ <= now) {
        speechGivenUpAt_.reset();
        speech_.stop();
    }
}

std::optional<PerformerTime> Performer::wakeAt() const
{
    std::optional<PerformerTime> at = timeline_ ? nextFrameAt_ : std::nullopt;
    for (const std::optional<PerformerTime>& other : {idleAt_, blinkAt_, speechGivenUpAt_}) {
        if (other && (!at || *other < *at))
            at = other;
    }
    return at;
}

void Performer::redraw()
{
    if (shown_)
        draw(FrameNeed::Exact);
}

void Performer::redirectWalk(QPoint target)
{
    if (activity_ == FigureActivity::Moving)
        moveTo_ = target;
}

std::optional<QPoint> Performer::walkTarget() const
{
    return activity_ == FigureActivity::Moving ? std::optional<QPoint>(moveTo_) : std::nullopt;
}

void Performer::appear(PerformerTime now)
{
    shown_ = true;
    stage_.reportShown(true);
    runClip(PoseTimeline(*character_, *character_->animation(character_->roles.appear), FigurePose::rest(*character_)),
            FigureActivity::Appearing, frameIntervalMs, now);
    // The first frame is drawn before the window maps, so it never flashes empty.
    stage_.showWindow();
    scheduleBlink(now);
}

void Performer::startMove(QPoint target, int durationMs, PerformerTime now)
{
    const QPoint from = stage_.frame().topLeft();
    const QPoint delta = target - from;
    const CharacterRoles& roles = character_->roles;
    const QString& name = std::abs(delta.x()) >= std::abs(delta.y())
        ? (delta.x() < 0 ? roles.moveLeft : roles.moveRight)
        : (delta.y() < 0 ? roles.moveUp : roles.moveDown);
    moveFrom_ = from;
    moveTo_ = target;
    moveDuration_ = durationMs;
    startClip(name, FigureActivity::Moving, now);
}

void Performer::startSpeaking(const QString& text, Voice voice, PerformerTime now)
{
    // A gesture that leads into speech plays on under the first words.
    speakingOverClip_ = activity_ == FigureActivity::Playing;
    if (speakingOverClip_)
        activity_ = FigureActivity::Speaking;
    else
        startClip(character_->roles.speaking, FigureActivity::Speaking, now);
    thinking_ = voice == Voice::Silent;
    speech_.setVoiceOn(voiceOn_ && !thinking_);
    speechGivenUpAt_ = now + speechAllowanceMs(text);
    speech_.speak(text, stage_.frame());
}

void Performer::pointAt(QPoint point, PerformerTime now)
{
    const QRect frame = stage_.frame();
    const bool toTheLeft = point.x() < frame.center().x();
    const CharacterRoles& roles = character_->roles;
    // With a gesture for one side only, he stands so that the point lies on that side.
    const bool pointLeft = roles.pointRight.isEmpty() || (toTheLeft && !roles.pointLeft.isEmpty());
    const QString& gesture = pointLeft ? roles.pointLeft : roles.pointRight;
    if (gesture.isEmpty())
        return finishRequest();
    const QSize size = frame.size();
    const QRect reach = pointLeft ? QRect(frame.left() - size.width() / 2, frame.top(), size.width(), size.height())
                                  : QRect(frame.center().x(), frame.top(), size.width(), size.height());
    playing_ = gesture;
    if (reach.contains(point))
        return startClip(gesture, FigureActivity::Playing, now);
    // His hand is about a third of the way down his frame.
    const QPoint stand(pointLeft ? point.x() : point.x() - size.width(), point.y() - size.height() / 3);
    const QPoint target = clampToScreen(stand, size, stage_.availableAt(point));
    if (target == frame.topLeft())
        return startClip(gesture, FigureActivity::Playing, now);
    gestureAfterMove_ = gesture;
    startMove(target, walkToPointMs, now);
}

void Performer::startClip(const QString& animation, FigureActivity activity, PerformerTime now)
{
    const bool idleGesture = character_->roles.idle.contains(animation);
    runClip(PoseTimeline(*character_, *character_->animation(animation), pose_), activity,
            idleGesture ? idleFrameIntervalMs : frameIntervalMs, now);
}

void Performer::startReturn(FigureActivity next, PerformerTime now)
{
    runClip(PoseTimeline::toRest(*character_, pose_, returnMs), next, frameIntervalMs, now);
}

void Performer::runClip(PoseTimeline timeline, FigureActivity activity, int frameStepMs, PerformerTime now)
{
    timeline_.emplace(std::move(timeline));
    activity_ = activity;
    frameStepMs_ = frameStepMs;
    clipStart_ = now;
    soundedUntilMs_ = -1;
    showFrame(now);
}

void Performer::stopClip()
{
    timeline_.reset();
    nextFrameAt_.reset();
}

void Performer::showFrame(PerformerTime now)
{
    const int elapsed = int(now - clipStart_);
    pose_ = timeline_->poseAt(elapsed);
    for (const QString& sound : timeline_->soundsReached(soundedUntilMs_, elapsed))
        stage_.playSound(sound);
    soundedUntilMs_ = elapsed;
    if (activity_ == FigureActivity::Moving) {
        const double progress = applyEasing(Easing::InOut, double(elapsed) / moveDuration_);
        stage_.moveTo(moveFrom_ + (moveTo_ - moveFrom_) * progress);
    }
    const bool ended = clipEndedAt(elapsed);
    draw(ended ? FrameNeed::Exact : FrameNeed::Changed);
    if (ended)
        return onClipEnded(now);
    nextFrameAt_ = now + nextFrameDelay(elapsed);
    // Last: the sentence behind this clip may begin now, which changes what is playing.
    if (activity_ == FigureActivity::Playing && speechMayBeginAt(elapsed))
        finishRequest();
}

bool Performer::speechMayBeginAt(int elapsedMs) const
{
    const std::optional<int> speakFrom = character_->animation(playing_)->speakFrom;
    if (!requestActive_ || !speakFrom || elapsedMs < *speakFrom)
        return false;
    const Request* next = upcoming_.peek();
    return next && next->kind == Request::Kind::Speak;
}

int Performer::nextFrameDelay(int elapsedMs)
{
    // Walking moves the window and speaking the mouth: every frame shows something new.
    if (activity_ == FigureActivity::Moving || activity_ == FigureActivity::Speaking)
        return frameIntervalMs;
    // A sentence behind a gesture may begin at its mark, however still the pose holds there.
    const int speakFrom = activity_ == FigureActivity::Playing && requestActive_
        ? character_->animation(playing_)->speakFrom.value_or(-1) : -1;
    // Otherwise sleep through the frames that would look as the one on screen does.
    for (int ahead = frameStepMs_; ahead < lookAheadMs; ahead += frameStepMs_) {
        const int at = elapsedMs + ahead;
        if (elapsedMs < speakFrom && at >= speakFrom)
            return speakFrom - elapsedMs;
        if (clipEndedAt(at) || !timeline_->soundsReached(elapsedMs, at).isEmpty()
            || stage_.looksChanged(shownPose(timeline_->poseAt(at))))
            return ahead;
    }
    return lookAheadMs;
}

bool Performer::clipEndedAt(int elapsedMs) const
{
    switch (activity_) {
    case FigureActivity::Moving:
        return elapsedMs >= moveDuration_;
    case FigureActivity::Speaking:  // a loop goes on until the speech ends
        return timeline_->isFinishedAt(elapsedMs);
    case FigureActivity::Appearing:
    case FigureActivity::Disappearing:
    case FigureActivity::Playing:
    case FigureActivity::Returning:
    case FigureActivity::Idling:
    case FigureActivity::Hidden:
    case FigureActivity::Resting:
        // Whatever the file says, a loop here plays one cycle: every request must end.
        return elapsedMs >= timeline_->duration();
    }
    return true;
}

void Performer::onClipEnded(PerformerTime now)
{
    switch (activity_) {
    case FigureActivity::Appearing:
        if (deferred_) {
            const Request next = *std::exchange(deferred_, std::nullopt);
            return perform(next, now);
        }
        rest(now);
        return finishRequest();
    case FigureActivity::Disappearing:
        stopClip();
        shown_ = false;
        stage_.reportShown(false);
        activity_ = FigureActivity::Hidden;
        blinkAt_.reset();
        blinking_ = false;
        stage_.hideWindow();
        pose_ = FigurePose::rest(*character_);
        return finishRequest();
    case FigureActivity::Playing: {
        const QString& continuation = character_->animation(playing_)->continuedBy;
        const Request* next = upcoming_.peek();
        if (!continuation.isEmpty() && next && next->kind == Request::Kind::Play
            && next->text.compare(continuation, Qt::CaseInsensitive) == 0) {
            holdingPose_ = true;
            rest(now);
            return finishRequest();
        }
        return settle(now);
    }
    case FigureActivity::Moving:
        if (!gestureAfterMove_.isEmpty())
            return startClip(std::exchange(gestureAfterMove_, QString()), FigureActivity::Playing, now);
        return settle(now);
    case FigureActivity::Idling:
        return settle(now);
    case FigureActivity::Returning:
        rest(now);
        return finishRequest();
    case FigureActivity::Speaking:  // ends with the speech, not the loop
        // The gesture under the first words is over: the speaking loop takes over from it.
        if (speakingOverClip_) {
            speakingOverClip_ = false;
            startClip(character_->roles.speaking, FigureActivity::Speaking, now);
        }
        return;
    case FigureActivity::Hidden:
    case FigureActivity::Resting:
        return;
    }
}

void Performer::settle(PerformerTime now)
{
    // An animation that ends at rest needs no blend back to it: the next request starts now.
    if (pose_ == FigurePose::rest(*character_)) {
        rest(now);
        return finishRequest();
    }
    startReturn(FigureActivity::Returning, now);
}

void Performer::finishRequest()
{
    if (!requestActive_)
        return;
    requestActive_ = false;
    stage_.reportDone();
}

void Performer::rest(PerformerTime now)
{
    stopClip();
    activity_ = FigureActivity::Resting;
    if (holdingPose_) {
        // A held pose waits briefly for its continuation, then settles by itself.
        idleAt_ = now + holdBeforeSettleMs;
        return;
    }
    if (!quiet_)
        idleAt_ = now + firstIdleMs + randomBetween(0, 20000);
}

void Performer::idle(PerformerTime now)
{
    if (activity_ != FigureActivity::Resting || requestActive_ || !shown_)
        return;
    if (holdingPose_) {
        holdingPose_ = false;
        return startReturn(FigureActivity::Idling, now);
    }
    const QStringList& idles = character_->roles.idle;
    if (idles.isEmpty())
        return;
    startClip(idles[randomBetween(0, int(idles.size()))], FigureActivity::Idling, now);
}

void Performer::scheduleBlink(PerformerTime now)
{
    // Quiet, he keeps still: not even a blink wakes the program.
    if (quiet_) {
        blinkAt_.reset();
        return;
    }
    blinkAt_ = now + randomBetween(2500, 6500);
}

void Performer::blink(PerformerTime now)
{
    if (!shown_)
        return;
    blinking_ = !blinking_;
    draw(FrameNeed::Exact);
    if (blinking_)
        blinkAt_ = now + blinkMs;
    else
        scheduleBlink(now);
}

FigurePose Performer::shownPose(FigurePose pose) const
{
    if (mouth_)
        pose.mouth = *mouth_;
    pose.eyesClosed = pose.eyesClosed || blinking_;
    return pose;
}

void Performer::draw(FrameNeed need)
{
    stage_.draw(shownPose(pose_), need);
}

} // namespace vellori
