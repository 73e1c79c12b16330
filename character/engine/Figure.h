// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One character on screen: performs one request at a time (appear, move, play, speak,
// disappear), blinks and idles between requests, and draws only while something moves.

#include <functional>
#include <memory>
#include <array>
#include <optional>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QTimer>

#include "character/engine/CharacterOptions.h"
#include "character/engine/FigureRenderer.h"
#include "character/engine/PoseTimeline.h"
#include "character/engine/RequestQueue.h"
#include "audio/SoundPlayer.h"
#include "character/speech/SpeechChannel.h"

class QScreen;

namespace vellori {

class FigureWindow;

enum class FigureActivity { Hidden, Resting, Appearing, Disappearing, Playing, Returning, Moving, Speaking, Idling };

// Where a figure of `size` with its top-left asked at `topLeft` may stand on `available`.
QPoint clampToScreen(QPoint topLeft, QSize size, const QRect& available);

class Figure : public QObject {
    Q_OBJECT
public:
    // `upcoming` holds the requests waiting behind the one performed: a gesture may hand
    // over to the sentence or the continuation queued next.
    Figure(std::shared_ptr<const CharacterData> character, std::unique_ptr<SpeechChannel> speech,
           const RequestQueue& upcoming, QObject* parent = nullptr);
    ~Figure() override;

    // Starts one request; requestDone() follows when it is over (possibly at once).
    void perform(const Request& request);
    // Ends the running request now, speech included, leaving him where he stands.
    void interrupt();
    void stopTalking();
    // Replaces the Qt Multimedia player of animation sounds (tests need no audio).
    void setSoundPlayer(std::unique_ptr<SoundPlayer> sounds) { sounds_ = std::move(sounds); }
    // Where the active full-screen window is, if one is: on his screen, and unless the
    // user said otherwise, he and his balloon step aside until it ends. His requests go
    // on by the clock meanwhile, and his voice with them.
    void setFullScreenArea(std::optional<QRect> area);
    bool isSteppedAside() const { return steppedAside_; }
    // Whether he means to move of his own accord, a gesture or a blink, when left alone.
    bool hasIdleGesturePlanned() const { return (idleTimer_.isActive() && !holdingPose_) || blinkTimer_.isActive(); }
    // His size on screen in logical pixels: the design size at the chosen size.
    QSize figureSize() const;

    // The user's voice and sound choices, from the next word and sound on.
    void setOptions(const CharacterOptions& options);

    FigureActivity activity() const { return activity_; }
    bool isShown() const { return shown_; }
    QPoint position() const { return position_; }
    const FigurePose& pose() const { return pose_; }
    FigureWindow& window() { return *window_; }
    const CharacterData& character() const { return *character_; }

signals:
    void requestDone();
    void shownChanged(bool shown);

private:
    void appear();
    void startMove(QPoint target, int durationMs);
    enum class Voice { Heard, Silent };
    void startSpeaking(const QString& text, Voice voice);
    void pointAt(QPoint point);
    void setShown(bool shown);
    void startClip(const Animation& animation, FigureActivity activity);
    void startReturn(FigureActivity next);
    void runClip(PoseTimeline timeline, FigureActivity activity, int frameStepMs);
    void onFrame();
    int nextFrameDelay(int elapsedMs);
    bool clipEndedAt(int elapsedMs) const;
    // Whether the clip playing has reached where the sentence queued behind it may begin.
    bool speechMayBeginAt(int elapsedMs) const;
    void onClipEnded();
    void settle();
    void onSpeechFinished();
    void finishRequest();
    void rest();
    void blink();
    void idle();
    void scheduleBlink();
    void moveWindow(QPoint topLeft);
    // A screen went away or shrank: he comes back onto the nearest one.
    void keepOnScreens();
    void watchScreen(QScreen* screen);
    // Draws the pose, unless `Changed` and it would look as the frame on screen does.
    enum class FrameNeed { Exact, Changed };
    void showFrame(FrameNeed need = FrameNeed::Exact);
    // `pose` with the speaking mouth and the blink on it.
    FigurePose shownPose(FigurePose pose) const;
    QRect frameRect() const;

    // The chosen size, or the largest that fits his screen.
    void applySize();

    std::shared_ptr<const CharacterData> character_;
    std::unique_ptr<SpeechChannel> speech_;
    std::unique_ptr<SoundPlayer> sounds_;
    CharacterOptions options_;
    std::unique_ptr<FigureWindow> window_;
    FigureRenderer renderer_;
    const RequestQueue& upcoming_;

    FigureActivity activity_ = FigureActivity::Hidden;
    bool shown_ = false;
    bool requestActive_ = false;
    bool holdingPose_ = false;
    bool speakingOverClip_ = false;  // speaking while a played clip goes on to its end
    std::optional<Request> deferred_;  // waits for the appearing animation
    QString playing_;
    QString gestureAfterMove_;  // GestureAt: the gesture once he has walked up to the point
    bool thinking_ = false;     // the balloon runs without the voice

    std::optional<PoseTimeline> timeline_;
    FigurePose pose_;
    QElapsedTimer clock_;
    int soundedUntilMs_ = -1;  // keys up to here have had their sounds
    int frameStepMs_ = 0;      // how far apart the frames of this clip may be
    QTimer frameTimer_;
    QTimer blinkTimer_;
    QTimer idleTimer_;
    QTimer speechWatchdog_;
    bool blinking_ = false;
    std::optional<Viseme> speechMouth_;
    // The frames shown last: a blink swaps between two poses, and standing still costs
    // nothing if a pose shown a moment ago is neither drawn nor measured again.
    struct ShownFrame {
        FigurePose pose;
        qreal ratio = 1;
        QImage image;
        QRegion shape;
    };
    std::array<std::optional<ShownFrame>, 2> recentFrames_;
    std::optional<FigurePose> onScreen_;  // what the window shows now, and at which ratio
    qreal onScreenRatio_ = 0;

    void updateSteppingAside();
    std::optional<QRect> fullScreenArea_;
    bool steppedAside_ = false;
    double sizeFactor_ = 1.0;
    static constexpr double sizeFactors[] = {1.0, 1.5, 2.0, 3.0};
    QPoint position_;
    QPoint moveFrom_;
    QPoint moveTo_;
    int moveDuration_ = 0;
};

} // namespace vellori
