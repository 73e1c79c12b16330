#pragma once
// The media player on Qt Multimedia (QMediaPlayer with an audio output and a video view).

#include "app/MediaPlayer.h"

#include <QPointer>

class QAudioOutput;
class QMediaPlayer;
class QVideoWidget;

namespace vellori {

class QtMediaPlayer final : public MediaPlayer {
    Q_OBJECT
public:
    explicit QtMediaPlayer(QWidget* parent);
    ~QtMediaPlayer() override;

    void setFileName(const QString& fileName) override;
    QString fileName() const override;
    void play() override;
    void setEnabled(bool enabled) override;
    QWidget* view() override;

private:
    void reportError();
    void reportStatus();

    QString m_fileName;
    bool m_enabled = true;
    QMediaPlayer* m_player;
    QAudioOutput* m_audioOutput;
    QPointer<QWidget> m_parent;
    // Made on first request, since a hidden player needs none; owned by the parent
    // window, which may destroy it before the player.
    QPointer<QVideoWidget> m_view;
};

class QtMediaPlayerFactory final : public MediaPlayerFactory {
public:
    std::unique_ptr<MediaPlayer> create(QWidget* parent) override;
};

} // namespace vellori
