#include "app/QtMediaPlayer.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>

#include "app/MediaPlayerView.h"

namespace vellori {

QtMediaPlayer::QtMediaPlayer(QWidget* parent)
    : m_player(new QMediaPlayer(this))
    , m_audioOutput(new QAudioOutput(this))
    , m_parent(parent)
{
    m_player->setAudioOutput(m_audioOutput);
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this] { reportError(); });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this] { reportStatus(); });
}

QtMediaPlayer::~QtMediaPlayer()
{
    // Stop before the outputs go, so no late status reaches a half-destroyed player.
    m_player->disconnect(this);
    m_player->stop();
    m_player->setVideoOutput(nullptr);
    // Without a parent window nobody else would free the view.
    if (m_view && !m_view->parent())
        delete m_view.data();
}

void QtMediaPlayer::setFileName(const QString& fileName)
{
    m_fileName = fileName;
    m_failureReported = false;
    m_player->stop();
    // A missing file is reported once, by play(), rather than again by the backend.
    const bool present = !fileName.isEmpty() && QFileInfo(fileName).isFile();
    // A local file URL: the name is never parsed, so blanks, '#' or shell characters stay part of it.
    m_player->setSource(present ? QUrl::fromLocalFile(fileName) : QUrl());
    if (m_view)
        m_view->showFileName(fileName);
}

QString QtMediaPlayer::fileName() const
{
    return m_fileName;
}

void QtMediaPlayer::play()
{
    // GStreamer reports a missing file late and vaguely; say plainly what is wrong.
    if (m_fileName.isEmpty()) {
        emit failed(QStringLiteral("No media file is chosen."));
        return;
    }
    if (!QFileInfo(m_fileName).isFile()) {
        emit failed(QStringLiteral("The file %1 does not exist.").arg(m_fileName));
        return;
    }
    // Every play reads the file afresh. The GStreamer backend keeps the state of the last
    // pass: after an error it stays silent, and after the end of an MP3 or Ogg stream it
    // plays silence or reports the end at once.
    m_player->stop();
    m_player->setSource(QUrl());
    m_player->setSource(QUrl::fromLocalFile(m_fileName));
    m_failureReported = false;
    m_player->play();
}

void QtMediaPlayer::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_view)
        m_view->setEnabled(enabled);
}

QWidget* QtMediaPlayer::view()
{
    if (!m_view) {
        m_view = new MediaPlayerView(m_parent.data());
        m_view->setEnabled(m_enabled);
        m_player->setVideoOutput(&m_view->videoOutput());
        connectView();
    }
    return m_view.data();
}

void QtMediaPlayer::connectView()
{
    MediaPlayerView* view = m_view.data();
    view->showFileName(m_fileName);
    view->showDuration(m_player->duration());
    view->showPosition(m_player->position());
    view->showPlaying(m_player->playbackState() == QMediaPlayer::PlayingState);
    view->showPicture(m_player->hasVideo());
    connect(view, &MediaPlayerView::playPauseRequested, this, [this] { togglePlayback(); });
    connect(view, &MediaPlayerView::seekRequested, m_player, &QMediaPlayer::setPosition);
    connect(m_player, &QMediaPlayer::durationChanged, view, &MediaPlayerView::showDuration);
    connect(m_player, &QMediaPlayer::positionChanged, view, &MediaPlayerView::showPosition);
    connect(m_player, &QMediaPlayer::hasVideoChanged, view, &MediaPlayerView::showPicture);
    connect(m_player, &QMediaPlayer::playbackStateChanged, view,
            [view](QMediaPlayer::PlaybackState state) { view->showPlaying(state == QMediaPlayer::PlayingState); });
}

void QtMediaPlayer::togglePlayback()
{
    switch (m_player->playbackState()) {
    case QMediaPlayer::PlayingState:
        m_player->pause();
        return;
    case QMediaPlayer::PausedState:
        m_player->play();
        return;
    case QMediaPlayer::StoppedState:
        // Stopped at the end, or never started: from the beginning, as the window's Play does.
        play();
        return;
    }
}

void QtMediaPlayer::reportError()
{
    if (m_player->error() == QMediaPlayer::NoError || m_failureReported)
        return;
    m_failureReported = true;
    // The backend may stay "playing" after an error; the view must offer Play again.
    m_player->stop();
    emit failed(QStringLiteral("The file %1 cannot be played: %2").arg(m_fileName, m_player->errorString()));
}

void QtMediaPlayer::reportStatus()
{
    switch (m_player->mediaStatus()) {
    case QMediaPlayer::EndOfMedia:
        emit endOfStream();
        return;
    case QMediaPlayer::InvalidMedia:
        // errorOccurred reports this one.
        return;
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::LoadingMedia:
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::StalledMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
        return;
    }
}

std::unique_ptr<MediaPlayer> QtMediaPlayerFactory::create(QWidget* parent)
{
    return std::make_unique<QtMediaPlayer>(parent);
}

} // namespace vellori
