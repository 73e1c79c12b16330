// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The media player on Qt Multimedia: QMediaPlayer with an audio output, and on request a
// view of its own (picture, file name, play/pause, position) that the user can operate.
// GStreamer underneath waits on the sound server in the calling thread (making the player,
// play, pause, stop, closing), so every such call goes through a gate that holds it while
// the server does not answer; a player closed meanwhile is let go once the server answers.

#include "app/MediaPlayer.h"

#include <functional>
#include <memory>
#include <QPointer>

#include "media/SoundServerGate.h"

class QAudioOutput;
class QFile;
class QMediaPlayer;

namespace vellori {

class MediaPlayerView;

class QtMediaPlayer final : public MediaPlayer {
    Q_OBJECT
public:
    explicit QtMediaPlayer(QWidget* parent, SoundKind kind = SoundKind::Media);
    ~QtMediaPlayer() override;

    void setFileName(const QString& fileName) override;
    QString fileName() const override;
    void play() override;
    qint64 reachedMilliseconds() const override { return reachedMs_; }
    void setEnabled(bool enabled) override;
    QWidget* view() override;

private:
    // Makes the Qt player; only once the gate lets it, since Qt's media stack lists the
    // sound server's devices, waiting on it, when it first starts.
    void build();
    // Runs `use` on the player once it is made and the server answers.
    void withPlayer(std::function<void(QMediaPlayer&)> use);
    void showServerNotice(bool silent);
    void attachVideo();
    void reportError();
    void reportStatus();
    // Loads the file afresh and plays it.
    void startAfresh();
    // The view's play/pause button: pauses, resumes, or starts again after the end.
    void togglePlayback();
    void connectView();

    QString fileName_;
    bool enabled_ = true;
    // GStreamer may raise several errors for one bad file; the user hears of it once.
    bool failureReported_ = false;
    // On a busy machine GStreamer now and then ends a fresh pass at once, silent, at
    // position 0; such a pass is started once more before its end is reported.
    bool retryAnEmptyEnd_ = false;
    qint64 reachedMs_ = 0;
    const SoundKind kind_;
    std::unique_ptr<SoundServerGate> gate_;
    std::unique_ptr<QFile> source_;  // the file the player reads; it must outlive its use
    QMediaPlayer* player_ = nullptr;
    QAudioOutput* audioOutput_ = nullptr;
    QPointer<QWidget> parent_;
    // Made on first request, since a hidden player needs none; owned by the parent
    // window, which may destroy it before the player.
    QPointer<MediaPlayerView> view_;
};

class QtMediaPlayerFactory final : public MediaPlayerFactory {
public:
    std::unique_ptr<MediaPlayer> create(QWidget* parent, SoundKind kind) override;
};

} // namespace vellori
