// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The comic speech balloon beside the figure: a small window that never takes the focus
// and shows a speech's words as they are spoken.

#include <memory>
#include <QPainterPath>
#include <QWidget>

#include "character/speech/BalloonLayout.h"
#include "character/speech/BalloonPlacement.h"

namespace vellori {

class SpeechBalloon : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxTextWidth = 240;
    static constexpr int maxLines = 4;

    explicit SpeechBalloon(QWidget* parent = nullptr);
    ~SpeechBalloon() override;

    // Lays out `text`, sizes the balloon to it and places it by `figure` (the figure's
    // frame in global logical pixels). None of the text is shown yet.
    void startSpeech(const QString& text, const QRect& figure);
    void setShownLength(int shownLength);
    // Announced: a screen reader reads each sentence as it reads a notification, for a
    // user who does not hear the voice. With the voice on it would talk over him.
    void setAnnounced(bool announced);
    bool announced() const { return announced_; }
    // The voice turned out not to be heard: the sentence up now is announced at once.
    void announceNow();
    // The figure moved: the balloon follows.
    void setAnchor(const QRect& figure);

    // Out of sight it stays hidden, whoever shows it; back in sight it shows if it was to.
    void setOutOfSight(bool outOfSight);
    void setVisible(bool visible) override;

    int shownLength() const { return shownLength_; }
    QStringList visibleText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void place();
    QPainterPath outline() const;

    std::unique_ptr<BalloonLayout> layout_;
    QRect figure_;
    BalloonPlacement placement_;
    int shownLength_ = 0;
    bool outOfSight_ = false;
    bool wanted_ = false;  // shown, were it not out of sight
    bool announced_ = false;
    bool showingAgain_ = false;  // hidden only to be announced: the sentence stays
};

} // namespace vellori
