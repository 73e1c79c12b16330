// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One character on screen: his window, his voice and his sounds, and the clock that
// steps his Performer. He steps aside for a full-screen window, keeps to the screens and
// takes the size the user chose.

#include <memory>
#include <optional>
#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QTimer>

#include "audio/SoundPlayer.h"
#include "character/engine/CharacterOptions.h"
#include "character/engine/Performer.h"
#include "character/engine/RequestQueue.h"
#include "character/speech/SpeechChannel.h"

class QScreen;

namespace vellori {

class FigureWindow;

class Figure : public QObject, private Performer::Stage {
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
    // Replaces the player of animation sounds (tests need no audio).
    void setSoundPlayer(std::unique_ptr<SoundPlayer> sounds) { sounds_ = std::move(sounds); }
    // Where the active full-screen window is, if one is: on his screen, and unless the
    // user said otherwise, he and his balloon step aside until it ends. His requests go
    // on by the clock meanwhile, and his voice with them.
    void setFullScreenArea(std::optional<QRect> area);

    // The user's voice and sound choices, from the next word and sound on.
    void setOptions(const CharacterOptions& options);

    bool isShown() const { return performer_.isShown(); }
    FigureWindow& window() { return *window_; }
    const CharacterData& character() const { return *character_; }

signals:
    void requestDone();
    void shownChanged(bool shown);

private:
    // Performer::Stage
    QRect frame() const override;
    QRect availableAt(QPoint point) const override;
    void moveTo(QPoint topLeft) override;
    void draw(const FigurePose& pose, FrameNeed need) override;
    bool looksChanged(const FigurePose& pose) override;
    void reportShown(bool shown) override;
    void showWindow() override;
    void hideWindow() override;
    void playSound(const QString& file) override;
    void stopSounds() override;
    void reportDone() override;

    // His size on screen in logical pixels: the design size at the chosen size.
    QSize figureSize() const;
    PerformerTime now() const { return clock_.elapsed(); }
    // Sets the timer for the performer's next step.
    void wake();
    void onSpeechFinished();
    // A screen went away or shrank: he comes back onto the nearest one.
    void keepOnScreens();
    void watchScreen(QScreen* screen);
    void updateSteppingAside();
    // The chosen size, or the largest that fits his screen.
    void applySize();

    std::shared_ptr<const CharacterData> character_;
    std::unique_ptr<SpeechChannel> speech_;
    std::unique_ptr<SoundPlayer> sounds_;
    CharacterOptions options_;
    std::unique_ptr<FigureWindow> window_;
    Performer performer_;
    QElapsedTimer clock_;
    QTimer wakeTimer_;

    std::optional<QRect> fullScreenArea_;
    bool steppedAside_ = false;
    double sizeFactor_ = 1.0;
    static constexpr double sizeFactors[] = {1.0, 1.5, 2.0, 3.0};
    QPoint position_;
};

} // namespace vellori
