// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/engine/Figure.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <QGuiApplication>
#include <QScreen>

#include "audio/EffectSoundPlayer.h"
#include "character/engine/FigureWindow.h"
#include "character/engine/ScreenPlacement.h"

namespace vellori {

namespace {

// Runs one character on screen by joining a Performer to a window, a speech channel and a sound
// player. Requests go to the performer, which calls back through the Stage methods to move, draw
// and play sounds. A single-shot timer drives it: whatever may change its next step ends in
// wake(), which asks wakeAt() and sets the timer anew. position_ is the shared record of where he
// stands, and the code writes it before moving the window. Screen, size and full-screen changes
// are all worked out from it.
QRect availableGeometryAt(QPoint point)
{
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

Figure::Figure(std::shared_ptr<const CharacterData> character, std::unique_ptr<SpeechChannel> speech,
               const RequestQueue& upcoming, QObject* parent)
    : QObject(parent)
    , character_(std::move(character))
    , speech_(std::move(speech))
    , sounds_(std::make_unique<EffectSoundPlayer>())
    , window_(std::make_unique<FigureWindow>(character_))
    , performer_(character_, upcoming, *this, *speech_)
{
    // Started before any signal is connected, since the handlers read now() and an unstarted
    // QElapsedTimer has no defined elapsed time.
    clock_.start();
    speech_->setVoice(character_->voice);
    const QRect available = availableGeometryAt(QPoint(0, 0));
    // On a 1920x1080 area at the origin, bottomRight() is (1919, 1079), so a 128x128 figure starts
    // at (1743, 903).
    position_ = clampToScreen(available.bottomRight() - QPoint(character_->size.width() + 48, character_->size.height() + 48),
                              character_->size, available);
    window_->move(position_);

    wakeTimer_.setSingleShot(true);
    wakeTimer_.setTimerType(Qt::PreciseTimer);
    connect(&wakeTimer_, &QTimer::timeout, this, [this] {
        performer_.advanceTo(now());
        wake();
    });
    connect(speech_.get(), &SpeechChannel::mouthChanged, this, [this](Viseme viseme) { performer_.mouthMoved(viseme, now()); });
    connect(speech_.get(), &SpeechChannel::finished, this, &Figure::onSpeechFinished);

    // He stands where his window is, also where a drag or the window manager put it; on a
    // walk each step is his own and already known.
    connect(window_.get(), &FigureWindow::moved, this, [this] {
        // A move made by moveTo() already matches position_ and ends here, so only moves from
        // outside are taken over.
        if (performer_.activity() == FigureActivity::Moving || window_->pos() == position_)
            return;
        position_ = window_->pos();
        speech_->setAnchor(frame());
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
    // Queued, so the check runs from the event loop and not in the middle of the screen's removal.
    connect(qApp, &QGuiApplication::screenRemoved, this, &Figure::keepOnScreens, Qt::QueuedConnection);
}

Figure::~Figure()
{
    // Members die in reverse order, performer_ before speech_, and QObject drops connections only
    // after that. Without this, a signal from the dying channel could reach a destroyed performer.
    speech_->disconnect(this);
}

void Figure::setOptions(const CharacterOptions& options)
{
    // Stored first, because applySize() and updateSteppingAside() below read options_ and not the
    // argument.
    options_ = options;
    speech_->setVoice(withOptions(character_->voice, options));
    performer_.setVoiceOn(options.voice);
    if (!options.soundEffects)
        sounds_->stopAll();
    window_->setOptions(options);
    applySize();
    updateSteppingAside();
    performer_.setQuiet(options.quiet, now());
    wake();
}

void Figure::perform(const Request& request)
{
    performer_.perform(request, now());
    wake();
}

void Figure::interrupt()
{
    performer_.interrupt(now());
    wake();
}

void Figure::stopTalking()
{
    sounds_->stopAll();
    // The performer is not told here; it learns that speech ended only through the channel's
    // finished signal.
    if (performer_.activity() == FigureActivity::Speaking)
        speech_->stop();
}

void Figure::wake()
{
    const std::optional<PerformerTime> at = performer_.wakeAt();
    if (!at)
        return wakeTimer_.stop();
    // A step already overdue gives 0: due at 5000 with the clock at 5020 would be -20, which
    // QTimer does not take. A wait cut to the int limit is harmless, as the timeout calls wake()
    // again for the rest.
    const PerformerTime delay = std::clamp<PerformerTime>(*at - now(), 0, std::numeric_limits<int>::max());
    wakeTimer_.start(int(delay));
}

void Figure::onSpeechFinished()
{
    performer_.speechFinished(now());
    wake();
}

QRect Figure::frame() const
{
    return QRect(position_, figureSize());
}

QRect Figure::availableAt(QPoint point) const
{
    return availableGeometryAt(point);
}

void Figure::moveTo(QPoint topLeft)
{
    position_ = topLeft;
    window_->move(topLeft);
    if (performer_.activity() == FigureActivity::Speaking || speech_->isSpeaking())
        speech_->setAnchor(frame());
}

void Figure::draw(const FigurePose& pose, FrameNeed need)
{
    window_->showPose(pose, need);
}

bool Figure::looksChanged(const FigurePose& pose)
{
    return window_->looksChanged(pose);
}

void Figure::reportShown(bool shown)
{
    emit shownChanged(shown);
}

void Figure::showWindow()
{
    window_->move(position_);
    // While he steps aside the window stays hidden, and updateSteppingAside() shows it once the
    // area is clear.
    if (!steppedAside_)
        window_->show();
}

void Figure::hideWindow()
{
    window_->hide();
}

void Figure::playSound(const QString& file)
{
    if (options_.soundEffects)
        sounds_->play(file);
}

void Figure::stopSounds()
{
    sounds_->stopAll();
}

void Figure::reportDone()
{
    emit requestDone();
}

void Figure::watchScreen(QScreen* screen)
{
    connect(screen, &QScreen::availableGeometryChanged, this, &Figure::keepOnScreens);
}

void Figure::keepOnScreens()
{
    const QPoint place = bringOntoScreens(frame(), availableScreens());
    // A walk under way may be heading for a place that is gone too; correcting only the present
    // position would let it carry him off again.
    if (const std::optional<QPoint> target = performer_.walkTarget())
        performer_.redirectWalk(bringOntoScreens(QRect(*target, figureSize()), availableScreens()));
    if (place != position_)
        moveTo(place);
}

void Figure::setFullScreenArea(std::optional<QRect> area)
{
    fullScreenArea_ = area;
    updateSteppingAside();
}

void Figure::updateSteppingAside()
{
    // A point on no screen counts as the primary one, for the full-screen area and for him alike.
    const auto screenOf = [](QPoint point) {
        const QScreen* screen = QGuiApplication::screenAt(point);
        return screen ? screen : QGuiApplication::primaryScreen();
    };
    const bool aside = options_.stepAsideForFullScreen && fullScreenArea_
        && screenOf(fullScreenArea_->center()) == screenOf(frame().center());
    if (aside == steppedAside_)
        return;
    steppedAside_ = aside;
    speech_->setOutOfSight(aside);
    // The flag and the balloon are updated even while he is hidden, because showWindow() relies on
    // steppedAside_ later.
    if (!isShown())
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
    // toSize() rounds to the nearest pixel, as FigureWindow::setScale() does, so both agree:
    // 125x93 at 1.5 is 188x140.
    return (QSizeF(character_->size) * sizeFactor_).toSize();
}

void Figure::applySize()
{
    const QRect screen = nearestScreen(frame(), availableScreens());
    const double factor = fittingFactor(options_.sizePercent / 100.0, character_->size, screen, sizeFactors);
    if (factor == sizeFactor_)
        return;
    // The factor comes first, since frame() depends on it. setScale() discards the kept pictures,
    // hence the redraw. The top left stays put, so growing can cross the screen edge: at x 1700,
    // 128 pixels doubled end at 1956 on a 1920 screen. The anchor is set last, because moveTo()
    // updates it only during speech.
    sizeFactor_ = factor;
    window_->setScale(factor);
    performer_.redraw();
    keepOnScreens();
    speech_->setAnchor(frame());
}

} // namespace vellori
