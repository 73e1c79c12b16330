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

    // Where the player draws the picture of media that has one. Made on first request:
    // making it starts Qt's media stack, which may wait on the sound server.
    QVideoWidget& videoOutput();
    // Hands the picture over, hidden and without a parent, to a player that may outlive the
    // view; null when none was made.
    QWidget* takeVideoOutput();

    void showFileName(const QString& fileName);
    void showPlaying(bool playing);
    void showPicture(bool hasPicture);
    // While the sound server does not answer, the picture gives way to a notice saying so.
    void showServerSilent(bool silent);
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
    void showPage();
    void showElidedName();
    void showTimes();

    QStackedWidget* picture_ = nullptr;
    QLabel* nowPlaying_ = nullptr;
    QLabel* serverNotice_ = nullptr;
    QVideoWidget* video_ = nullptr;
    bool hasPicture_ = false;
    bool serverSilent_ = false;
    QLabel* fileName_ = nullptr;
    QToolButton* playPause_ = nullptr;
    QSlider* position_ = nullptr;
    QLabel* times_ = nullptr;
    QString fullName_;
    qint64 duration_ = 0;
    qint64 positionNow_ = 0;
};

} // namespace vellori
