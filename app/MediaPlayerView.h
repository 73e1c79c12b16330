// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The media player's own face: its picture, the name of the file it holds, play/pause and
// a position slider. It only reports what the user asks for and shows what it is told.

#include <QWidget>

class QLabel;
class QSlider;
class QStackedWidget;
class QToolButton;
class QVideoWidget;

namespace vellori {

class MediaPlayerView final : public QWidget {
    Q_OBJECT
public:
    explicit MediaPlayerView(QWidget* parent);

    // Where the player draws the picture of media that has one.
    QVideoWidget& videoOutput() { return *video_; }

    void showFileName(const QString& fileName);
    void showPlaying(bool playing);
    void showPicture(bool hasPicture);
    void showDuration(qint64 milliseconds);
    void showPosition(qint64 milliseconds);

    QToolButton& playPauseButton() { return *playPause_; }
    QSlider& positionSlider() { return *position_; }
    QString shownFileName() const;

signals:
    void playPauseRequested();
    void seekRequested(qint64 milliseconds);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeControlBar();
    void showElidedName();
    void showTimes();

    QStackedWidget* picture_ = nullptr;
    QLabel* nowPlaying_ = nullptr;
    QVideoWidget* video_ = nullptr;
    QLabel* fileName_ = nullptr;
    QToolButton* playPause_ = nullptr;
    QSlider* position_ = nullptr;
    QLabel* times_ = nullptr;
    QString fullName_;
    qint64 duration_ = 0;
    qint64 positionNow_ = 0;
};

} // namespace vellori
