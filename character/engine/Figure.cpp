// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/engine/Figure.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScreen>

#include "audio/EffectSoundPlayer.h"
#include "character/engine/FigureWindow.h"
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
// A speech whose mouth has not moved for this long has stalled: the watchdog ends it.
constexpr int speechStallMs = 15000;
constexpr int firstIdleMs = 20000;
constexpr int walkToPointMs = 1000;    // idle animations are rare: standing still costs nothing
// A slow movement moves a part less than this between two frames: such a frame looks as
// the one on screen does, and is not drawn.
constexpr double unseenShiftDevicePixels = 0.5;
// How far ahead the next frame worth drawing is looked for: a held pose sleeps this long.
constexpr int lookAheadMs = 1000;
// A move without a given speed walks at this pace (logical pixels a second), taking at
// least a step's time and at most a second: a short way to a window is a few steps.
constexpr int walkingPixelsPerSecond = 400;
constexpr int shortestWalkMs = 300;
constexpr int longestWalkMs = 1000;

int walkingMs(QPoint from, QPoint to)
{
    const double distance = std::hypot(double(to.x() - from.x()), double(to.y() - from.y()));
    return std::clamp(int(distance * 1000 / walkingPixelsPerSecond), shortestWalkMs, longestWalkMs);
}

int randomBetween(int low, int high)
{
    return int(QRandomGenerator::global()->bounded(low, high));
}

QRect availableGeometryAt(QPoint point)
{
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

bool samePose(const FigurePose& a, const FigurePose& b)
{
    const auto samePart = [](const PartPose& p, const PartPose& q) {
        return p.rotation == q.rotation && p.x == q.x && p.y == q.y && p.scaleX == q.scaleX && p.scaleY == q.scaleY
            && p.opacity == q.opacity && p.visible == q.visible;
    };
    return a.mouth == b.mouth && a.eyesClosed == b.eyesClosed
        && std::equal(a.parts.begin(), a.parts.end(), b.parts.begin(), b.parts.end(), samePart);
}

} // namespace

QPoint clampToScreen(QPoint topLeft, QSize size, const QRect& available)
{
    const int x = std::max(available.left(), std::min(topLeft.x(), available.right() + 1 - size.width()));
    const int y = std::max(available.top(), std::min(topLeft.y(), available.bottom() + 1 - size.height()));
    return QPoint(x, y);
}

Figure::Figure(std::shared_ptr<const CharacterData> character, std::unique_ptr<SpeechChannel> speech,
               const RequestQueue& upcoming, QObject* parent)
    : QObject(parent)
    , character_(std::move(character))
    , speech_(std::move(speech))
    , sounds_(std::make_unique<EffectSoundPlayer>())
    , window_(std::make_unique<FigureWindow>(character_->name, character_->size))
    , renderer_(character_)
    , upcoming_(upcoming)
    , pose_(FigurePose::rest(*character_))
{
    speech_->setVoice(character_->voice);
    const QRect available = availableGeometryAt(QPoint(0, 0));
    position_ = clampToScreen(available.bottomRight() - QPoint(character_->size.width() + 48, character_->size.height() + 48),
                              character_->size, available);
    window_->move(position_);

    frameTimer_.setSingleShot(true);
    frameTimer_.setTimerType(Qt::PreciseTimer);
    blinkTimer_.setSingleShot(true);
    idleTimer_.setSingleShot(true);
    speechWatchdog_.setSingleShot(true);
    connect(&frameTimer_, &QTimer::timeout, this, &Figure::onFrame);
    connect(&blinkTimer_, &QTimer::timeout, this, &Figure::blink);
    connect(&idleTimer_, &QTimer::timeout, this, &Figure::idle);
    // Speech must end even if its audio never reports back.
    connect(&speechWatchdog_, &QTimer::timeout, speech_.get(), &SpeechChannel::stop);
    connect(speech_.get(), &SpeechChannel::mouthChanged, this, [this](Viseme viseme) {
        // A thought keeps his mouth shut.
        if (!thinking_)
            speechMouth_ = viseme;
        // A long text is spoken whole: the watchdog waits on a speech that still moves.
        if (activity_ == FigureActivity::Speaking)
            speechWatchdog_.start(std::max(speechWatchdog_.remainingTime(), speechStallMs));
    });
    connect(speech_.get(), &SpeechChannel::finished, this, &Figure::onSpeechFinished);

    connect(window_.get(), &FigureWindow::dragged, this, [this] {
        position_ = window_->pos();
        speech_->setAnchor(frameRect());
    });
    connect(window_.get(), &FigureWindow::clicked, this, [this] {
        if (!speech_->isSpeaking())
            speech_->hideBalloon();
    });
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watchScreen(screen);
        keepOnScreens();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &Figure::keepOnScreens, Qt::QueuedConnection);
}

void Figure::setOptions(const CharacterOptions& options)
{
    options_ = options;
    speech_->setVoice(withOptions(character_->voice, options));
    speech_->setVoiceOn(options.voice && !thinking_);
    if (!options.soundEffects)
        sounds_->stopAll();
    window_->setOptions(options);
    applySize();
    updateSteppingAside();
    // Quiet from now on: a gesture of his own already under way still ends as usual.
    if (options.quiet && activity_ == FigureActivity::Resting && !holdingPose_)
        idleTimer_.stop();
    else if (!options.quiet && activity_ == FigureActivity::Resting && !requestActive_ && !idleTimer_.isActive())
        rest();
    if (shown_ && !blinking_)
        scheduleBlink();
}

Figure::~Figure()
{
    speech_->disconnect(this);
}

void Figure::perform(const Request& request)
{
    requestActive_ = true;
    holdingPose_ = false;
    idleTimer_.stop();
    switch (request.kind) {
    case Request::Kind::Show:
        if (shown_)
            return finishRequest();
        return appear();
    case Request::Kind::Hide:
        if (!shown_)
            return finishRequest();
        sounds_->stopAll();
        speech_->hideBalloon();
        return startClip(*character_->animation(character_->roles.disappear), FigureActivity::Disappearing);
    case Request::Kind::MoveTo: {
        const QPoint target = clampToScreen(request.target, figureSize(),
                                            availableGeometryAt(request.target + frameRect().center() - position_));
        if (!shown_ || request.speedMs == 0 || target == position_) {
            moveWindow(target);
            return finishRequest();
        }
        return startMove(target, request.speedMs == Request::walkingPace ? walkingMs(position_, target) : request.speedMs);
    }
    case Request::Kind::Play:
    case Request::Kind::Speak:
    case Request::Kind::Think:
    case Request::Kind::GestureAt:
        // A hidden character comes out before he acts.
        if (!shown_) {
            deferred_ = request;
            return appear();
        }
        if (request.kind == Request::Kind::Speak)
            return startSpeaking(request.text, Voice::Heard);
        if (request.kind == Request::Kind::Think)
            return startSpeaking(request.text, Voice::Silent);
        if (request.kind == Request::Kind::GestureAt)
            return pointAt(request.target);
        playing_ = request.text;
        return startClip(*character_->animation(request.text), FigureActivity::Playing);
    }
}

void Figure::interrupt()
{
    deferred_.reset();
    gestureAfterMove_.clear();
    speakingOverClip_ = false;
    const bool wasSpeaking = activity_ == FigureActivity::Speaking;
    // Set before stop(): the finished() it emits must find nothing left to finish.
    activity_ = shown_ ? FigureActivity::Resting : FigureActivity::Hidden;
    frameTimer_.stop();
    timeline_.reset();
    sounds_->stopAll();
    if (wasSpeaking) {
        speechWatchdog_.stop();
        speech_->stop();
    }
    speechMouth_.reset();
    finishRequest();
}

void Figure::stopTalking()
{
    sounds_->stopAll();
    if (activity_ == FigureActivity::Speaking)
        speech_->stop();
}

void Figure::setShown(bool shown)
{
    if (shown_ == shown)
        return;
    shown_ = shown;
    emit shownChanged(shown);
}

void Figure::appear()
{
    setShown(true);
    window_->move(position_);
    runClip(PoseTimeline(*character_, *character_->animation(character_->roles.appear), FigurePose::rest(*character_)),
            FigureActivity::Appearing, frameIntervalMs);
    // The first frame is drawn before the window maps, so it never flashes empty.
    if (!steppedAside_)
        window_->show();
    scheduleBlink();
}

void Figure::startMove(QPoint target, int durationMs)
{
    const QPoint delta = target - position_;
    const CharacterRoles& roles = character_->roles;
    const QString& name = std::abs(delta.x()) >= std::abs(delta.y())
        ? (delta.x() < 0 ? roles.moveLeft : roles.moveRight)
        : (delta.y() < 0 ? roles.moveUp : roles.moveDown);
    moveFrom_ = position_;
    moveTo_ = target;
    moveDuration_ = durationMs;
    startClip(*character_->animation(name), FigureActivity::Moving);
}

void Figure::startSpeaking(const QString& text, Voice voice)
{
    thinking_ = voice == Voice::Silent;
    speech_->setVoiceOn(options_.voice && !thinking_);
    // A gesture that leads into speech plays on under the first words.
    speakingOverClip_ = activity_ == FigureActivity::Playing;
    if (speakingOverClip_)
        activity_ = FigureActivity::Speaking;
    else
        startClip(*character_->animation(character_->roles.speaking), FigureActivity::Speaking);
    speechWatchdog_.start(std::min(120000, 5000 + 250 * int(text.size())));
    speech_->speak(text, frameRect());
}

void Figure::pointAt(QPoint point)
{
    const QRect frame = frameRect();
    const bool toTheLeft = point.x() < frame.center().x();
    const CharacterRoles& roles = character_->roles;
    // With a gesture for one side only, he stands so that the point lies on that side.
    const bool pointLeft = roles.pointRight.isEmpty() || (toTheLeft && !roles.pointLeft.isEmpty());
    const QString& gesture = pointLeft ? roles.pointLeft : roles.pointRight;
    if (gesture.isEmpty())
        return finishRequest();
    const QSize size = figureSize();
    const QRect reach = pointLeft ? QRect(frame.left() - size.width() / 2, frame.top(), size.width(), size.height())
                                  : QRect(frame.center().x(), frame.top(), size.width(), size.height());
    playing_ = gesture;
    if (reach.contains(point))
        return startClip(*character_->animation(gesture), FigureActivity::Playing);
    // His hand is about a third of the way down his frame.
    const QPoint stand(pointLeft ? point.x() : point.x() - size.width(), point.y() - size.height() / 3);
    const QPoint target = clampToScreen(stand, size, availableGeometryAt(point));
    if (target == position_)
        return startClip(*character_->animation(gesture), FigureActivity::Playing);
    gestureAfterMove_ = gesture;
    startMove(target, walkToPointMs);
}

void Figure::startClip(const Animation& animation, FigureActivity activity)
{
    const bool idleGesture = character_->roles.idle.contains(animation.name);
    runClip(PoseTimeline(*character_, animation, pose_), activity, idleGesture ? idleFrameIntervalMs : frameIntervalMs);
}

void Figure::startReturn(FigureActivity next)
{
    runClip(PoseTimeline::toRest(*character_, pose_, returnMs), next, frameIntervalMs);
}

void Figure::runClip(PoseTimeline timeline, FigureActivity activity, int frameStepMs)
{
    timeline_.emplace(std::move(timeline));
    activity_ = activity;
    frameStepMs_ = frameStepMs;
    clock_.start();
    soundedUntilMs_ = -1;
    onFrame();
}

void Figure::onFrame()
{
    if (!timeline_)
        return frameTimer_.stop();
    const int elapsed = int(clock_.elapsed());
    pose_ = timeline_->poseAt(elapsed);
    if (options_.soundEffects) {
        for (const QString& sound : timeline_->soundsReached(soundedUntilMs_, elapsed))
            sounds_->play(sound);
    }
    soundedUntilMs_ = elapsed;
    if (activity_ == FigureActivity::Moving) {
        const double progress = applyEasing(Easing::InOut, double(elapsed) / moveDuration_);
        moveWindow(moveFrom_ + (moveTo_ - moveFrom_) * progress);
    }
    const bool ended = clipEndedAt(elapsed);
    showFrame(ended ? FrameNeed::Exact : FrameNeed::Changed);
    if (ended)
        return onClipEnded();
    frameTimer_.start(nextFrameDelay(elapsed));
    // Last: the sentence behind this clip may begin now, which changes what is playing.
    if (activity_ == FigureActivity::Playing && speechMayBeginAt(elapsed))
        finishRequest();
}

bool Figure::speechMayBeginAt(int elapsedMs) const
{
    const std::optional<int> speakFrom = character_->animation(playing_)->speakFrom;
    if (!requestActive_ || !speakFrom || elapsedMs < *speakFrom)
        return false;
    const Request* next = upcoming_.peek();
    return next && next->kind == Request::Kind::Speak;
}

int Figure::nextFrameDelay(int elapsedMs)
{
    // Walking moves the window and speaking the mouth: every frame shows something new.
    if (activity_ == FigureActivity::Moving || activity_ == FigureActivity::Speaking || !onScreen_)
        return frameIntervalMs;
    // Otherwise sleep through the frames that would look as the one on screen does.
    for (int ahead = frameStepMs_; ahead < lookAheadMs; ahead += frameStepMs_) {
        const int at = elapsedMs + ahead;
        if (clipEndedAt(at) || !timeline_->soundsReached(elapsedMs, at).isEmpty()
            || renderer_.deviceShift(*onScreen_, shownPose(timeline_->poseAt(at)), onScreenRatio_) >= unseenShiftDevicePixels)
            return ahead;
    }
    return lookAheadMs;
}

bool Figure::clipEndedAt(int elapsedMs) const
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

void Figure::onClipEnded()
{
    switch (activity_) {
    case FigureActivity::Appearing:
        if (deferred_) {
            const Request next = *deferred_;
            deferred_.reset();
            return perform(next);
        }
        rest();
        return finishRequest();
    case FigureActivity::Disappearing:
        frameTimer_.stop();
        timeline_.reset();
        setShown(false);
        activity_ = FigureActivity::Hidden;
        blinkTimer_.stop();
        window_->hide();
        pose_ = FigurePose::rest(*character_);
        return finishRequest();
    case FigureActivity::Playing: {
        const QString& continuation = character_->animation(playing_)->continuedBy;
        const Request* next = upcoming_.peek();
        if (!continuation.isEmpty() && next && next->kind == Request::Kind::Play
            && next->text.compare(continuation, Qt::CaseInsensitive) == 0) {
            holdingPose_ = true;
            rest();
            return finishRequest();
        }
        return settle();
    }
    case FigureActivity::Moving:
        if (!gestureAfterMove_.isEmpty()) {
            const QString gesture = std::exchange(gestureAfterMove_, QString());
            return startClip(*character_->animation(gesture), FigureActivity::Playing);
        }
        return settle();
    case FigureActivity::Idling:
        return settle();
    case FigureActivity::Returning:
        rest();
        return finishRequest();
    case FigureActivity::Speaking:  // ends with the speech, not the loop
        // The gesture under the first words is over: the speaking loop takes over from it.
        if (speakingOverClip_) {
            speakingOverClip_ = false;
            startClip(*character_->animation(character_->roles.speaking), FigureActivity::Speaking);
        }
        return;
    case FigureActivity::Hidden:
    case FigureActivity::Resting:
        return;
    }
}

void Figure::settle()
{
    // An animation that ends at rest needs no blend back to it: the next request starts now.
    if (samePose(pose_, FigurePose::rest(*character_))) {
        rest();
        return finishRequest();
    }
    startReturn(FigureActivity::Returning);
}

void Figure::onSpeechFinished()
{
    if (thinking_) {
        thinking_ = false;
        speech_->setVoiceOn(options_.voice);
    }
    if (activity_ != FigureActivity::Speaking)
        return;
    speechWatchdog_.stop();
    speechMouth_.reset();
    // A short sentence said over a gesture: the gesture ends as it would have alone.
    if (speakingOverClip_) {
        speakingOverClip_ = false;
        activity_ = FigureActivity::Playing;
        return;
    }
    startReturn(FigureActivity::Returning);
}

void Figure::finishRequest()
{
    if (!requestActive_)
        return;
    requestActive_ = false;
    emit requestDone();
}

void Figure::rest()
{
    frameTimer_.stop();
    timeline_.reset();
    activity_ = FigureActivity::Resting;
    if (holdingPose_) {
        // A held pose waits briefly for its continuation, then settles by itself.
        idleTimer_.start(holdBeforeSettleMs);
        return;
    }
    if (!options_.quiet)
        idleTimer_.start(firstIdleMs + randomBetween(0, 20000));
}

void Figure::idle()
{
    if (activity_ != FigureActivity::Resting || requestActive_ || !shown_)
        return;
    if (holdingPose_) {
        holdingPose_ = false;
        return startReturn(FigureActivity::Idling);
    }
    const QStringList& idles = character_->roles.idle;
    if (idles.isEmpty())
        return;
    startClip(*character_->animation(idles[randomBetween(0, int(idles.size()))]), FigureActivity::Idling);
}

void Figure::scheduleBlink()
{
    // Quiet, he keeps still: not even a blink wakes the program.
    if (options_.quiet)
        return blinkTimer_.stop();
    blinkTimer_.start(randomBetween(2500, 6500));
}

void Figure::blink()
{
    if (!shown_)
        return;
    blinking_ = !blinking_;
    showFrame();
    if (blinking_)
        blinkTimer_.start(blinkMs);
    else
        scheduleBlink();
}

void Figure::moveWindow(QPoint topLeft)
{
    position_ = topLeft;
    window_->move(topLeft);
    if (activity_ == FigureActivity::Speaking || speech_->isSpeaking())
        speech_->setAnchor(frameRect());
}

void Figure::watchScreen(QScreen* screen)
{
    connect(screen, &QScreen::availableGeometryChanged, this, &Figure::keepOnScreens);
}

void Figure::keepOnScreens()
{
    const QPoint place = bringOntoScreens(frameRect(), availableScreens());
    if (activity_ == FigureActivity::Moving)
        moveTo_ = bringOntoScreens(QRect(moveTo_, frameRect().size()), availableScreens());
    if (place != position_)
        moveWindow(place);
}

FigurePose Figure::shownPose(FigurePose pose) const
{
    if (speechMouth_)
        pose.mouth = *speechMouth_;
    pose.eyesClosed = pose.eyesClosed || blinking_;
    return pose;
}

void Figure::showFrame(FrameNeed need)
{
    FigurePose shown = shownPose(pose_);
    // His art is drawn afresh at his size: crisp at any of them.
    const qreal ratio = window_->devicePixelRatioF() * sizeFactor_;
    if (need == FrameNeed::Changed && onScreen_ && onScreenRatio_ == ratio
        && renderer_.deviceShift(*onScreen_, shown, ratio) < unseenShiftDevicePixels)
        return;
    onScreen_ = shown;
    onScreenRatio_ = ratio;
    for (const std::optional<ShownFrame>& recent : recentFrames_)
        if (recent && recent->ratio == ratio && recent->pose == shown)
            return window_->setFrame(recent->image, recent->shape);
    QImage frame = renderer_.render(shown, ratio);
    frame.setDevicePixelRatio(window_->devicePixelRatioF());
    QRegion shape = opaqueRegion(frame);
    recentFrames_[1] = std::move(recentFrames_[0]);
    recentFrames_[0] = ShownFrame{std::move(shown), ratio, std::move(frame), std::move(shape)};
    window_->setFrame(recentFrames_[0]->image, recentFrames_[0]->shape);
}

void Figure::setFullScreenArea(std::optional<QRect> area)
{
    fullScreenArea_ = area;
    updateSteppingAside();
}

void Figure::updateSteppingAside()
{
    const auto screenOf = [](QPoint point) {
        const QScreen* screen = QGuiApplication::screenAt(point);
        return screen ? screen : QGuiApplication::primaryScreen();
    };
    const bool aside = options_.stepAsideForFullScreen && fullScreenArea_
        && screenOf(fullScreenArea_->center()) == screenOf(frameRect().center());
    if (aside == steppedAside_)
        return;
    steppedAside_ = aside;
    speech_->setOutOfSight(aside);
    if (!shown_)
        return;
    if (aside) {
        window_->hide();
        return;
    }
    window_->move(position_);
    window_->show();
}

QSize Figure::figureSize() const
{
    return (QSizeF(character_->size) * sizeFactor_).toSize();
}

void Figure::applySize()
{
    const QRect screen = nearestScreen(frameRect(), availableScreens());
    const double factor = fittingFactor(options_.sizePercent / 100.0, character_->size, screen, sizeFactors);
    if (factor == sizeFactor_)
        return;
    sizeFactor_ = factor;
    window_->setFixedSize(figureSize());
    recentFrames_ = {};
    onScreen_.reset();
    if (shown_)
        showFrame();
    keepOnScreens();
    speech_->setAnchor(frameRect());
}

QRect Figure::frameRect() const
{
    return QRect(position_, figureSize());
}

} // namespace vellori
