// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/QtMediaPlayer.h"

#include <QAudioOutput>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>
#include <unordered_set>
#include <utility>

#include "media/MediaPlayerView.h"
#include "media/StreamNaming.h"

namespace vellori {

namespace {

const char* mediaRole(SoundKind kind)
{
    switch (kind) {
    case SoundKind::Media:
        return "music";
    case SoundKind::Alarm:
        return "alarm";  // as the ring's own tone
    }
    return "music";
}

// The sound server learns the stream's names while the output is made, or never.
QAudioOutput* namedAudioOutput(SoundKind kind, QObject* parent)
{
    const StreamNaming naming(mediaRole(kind));
    return new QAudioOutput(parent);
}

class ClosedPlayer;

// The closed players still kept: one left when the program ends is left to the end of the
// process, never waited for, and stays listed rather than lost.
std::unordered_set<ClosedPlayer*>& keptPlayers()
{
    static std::unordered_set<ClosedPlayer*> kept;
    return kept;
}

// A closed player that may still wait on the sound server, kept with the file it reads
// and the picture it draws on until the server answers, then let go on this thread.
class ClosedPlayer {
public:
    ClosedPlayer(std::unique_ptr<SoundServerGate> gate, QMediaPlayer* player, QAudioOutput* output,
                 std::unique_ptr<QFile> source, QWidget* video)
        : gate_(std::move(gate)), player_(player), output_(output), source_(std::move(source)), video_(video)
    {
        player_->setParent(nullptr);
        output_->setParent(nullptr);
        keptPlayers().insert(this);
    }

    // Lets go at once while the server answers. Ends this object, so nothing may follow.
    void letGoWhenServerAnswers()
    {
        gate_->forget();  // the closed window's requests
        gate_->run([this] { delete this; });
    }

private:
    ~ClosedPlayer()
    {
        keptPlayers().erase(this);
        // Stopped before the outputs go, so no late status reaches a half-destroyed player.
        player_->stop();
        player_->setSource(QUrl());  // before the file it reads goes
        player_->setVideoOutput(nullptr);
        delete player_;
        delete output_;
        delete video_.data();
    }

    std::unique_ptr<SoundServerGate> gate_;
    QMediaPlayer* player_;
    QAudioOutput* output_;
    std::unique_ptr<QFile> source_;
    QPointer<QWidget> video_;
};

} // namespace

QtMediaPlayer::QtMediaPlayer(QWidget* parent, SoundKind kind)
    : kind_(kind)
    , gate_(std::make_unique<SoundServerGate>())
    , parent_(parent)
{
    connect(gate_.get(), &SoundServerGate::silent, this, [this] { showServerNotice(true); });
    connect(gate_.get(), &SoundServerGate::answering, this, [this] { showServerNotice(false); });
    gate_->run([this] { build(); });
}

void QtMediaPlayer::build()
{
    player_ = new QMediaPlayer(this);
    audioOutput_ = namedAudioOutput(kind_, this);
    player_->setAudioOutput(audioOutput_);
    connect(player_, &QMediaPlayer::errorOccurred, this, [this] { reportError(); });
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this] { reportStatus(); });
    if (view_)
        attachVideo();
}

QtMediaPlayer::~QtMediaPlayer()
{
    if (player_) {
        player_->disconnect(this);
        if (view_)
            player_->disconnect(view_.data());
        QWidget* video = view_ ? view_->takeVideoOutput() : nullptr;
        auto* closed = new ClosedPlayer(std::move(gate_), player_, audioOutput_, std::move(source_), video);
        closed->letGoWhenServerAnswers();
    }
    // Without a parent window nobody else would free the view.
    if (view_ && !view_->parent())
        delete view_.data();
}

void QtMediaPlayer::withPlayer(std::function<void(QMediaPlayer&)> use)
{
    gate_->run([this, use = std::move(use)] {
        if (player_)
            use(*player_);
    });
}

void QtMediaPlayer::showServerNotice(bool silent)
{
    if (view_)
        view_->showServerSilent(silent);
}

void QtMediaPlayer::setFileName(const QString& fileName)
{
    fileName_ = fileName;
    failureReported_ = false;
    // Only play() loads the file: a load still under way when play() replaces it can
    // deadlock the GStreamer backend on a busy machine. A missing file is reported once, by
    // play(), rather than again by the backend.
    withPlayer([](QMediaPlayer& player) {
        player.stop();
        player.setSource(QUrl());
    });
    if (view_)
        view_->showFileName(fileName);
}

QString QtMediaPlayer::fileName() const
{
    return fileName_;
}

void QtMediaPlayer::play()
{
    // GStreamer reports a missing file late and vaguely; say plainly what is wrong.
    if (fileName_.isEmpty()) {
        emit failed(QStringLiteral("No media file is chosen."));
        return;
    }
    if (!QFileInfo(fileName_).isFile()) {
        emit failed(QStringLiteral("The file %1 does not exist.").arg(fileName_));
        return;
    }
    retryAnEmptyEnd_ = true;
    gate_->run([this] { startAfresh(); });
}

void QtMediaPlayer::startAfresh()
{
    if (!player_)
        return;
    // Every play reads the file afresh. The GStreamer backend keeps the state of the last
    // pass: after an error it stays silent, and after the end of an MP3 or Ogg stream it
    // plays silence or reports the end at once.
    player_->stop();
    player_->setSource(QUrl());
    // The player reads the file through the program, not by its name: loaded by name, the
    // backend seeks while its decoder may already be adding its outputs, and the two can
    // lock each other for good. Read this way, no data flows until this call returns.
    auto source = std::make_unique<QFile>(fileName_);
    if (!source->open(QIODevice::ReadOnly)) {
        emit failed(QStringLiteral("The file %1 cannot be read: %2").arg(fileName_, source->errorString()));
        return;
    }
    // A local file URL: the name is never parsed, so blanks, '#' or shell characters stay part of it.
    player_->setSourceDevice(source.get(), QUrl::fromLocalFile(fileName_));
    source_ = std::move(source);
    failureReported_ = false;
    player_->play();
}

void QtMediaPlayer::setEnabled(bool enabled)
{
    enabled_ = enabled;
    if (view_)
        view_->setEnabled(enabled);
}

QWidget* QtMediaPlayer::view()
{
    if (!view_) {
        view_ = new MediaPlayerView(parent_.data());
        view_->setEnabled(enabled_);
        view_->showFileName(fileName_);
        view_->showServerSilent(gate_->watch().answer() == SoundServerWatch::Answer::Silent);
        connect(view_, &MediaPlayerView::playPauseRequested, this, [this] { togglePlayback(); });
        connect(view_, &MediaPlayerView::seekRequested, this, [this](qint64 milliseconds) {
            withPlayer([milliseconds](QMediaPlayer& player) { player.setPosition(milliseconds); });
        });
        if (player_)
            attachVideo();
    }
    return view_.data();
}

void QtMediaPlayer::attachVideo()
{
    MediaPlayerView* view = view_.data();
    player_->setVideoOutput(&view->videoOutput());
    view->showDuration(player_->duration());
    view->showPosition(player_->position());
    view->showPlaying(player_->playbackState() == QMediaPlayer::PlayingState);
    view->showPicture(player_->hasVideo());
    connect(player_, &QMediaPlayer::durationChanged, view, &MediaPlayerView::showDuration);
    connect(player_, &QMediaPlayer::positionChanged, view, &MediaPlayerView::showPosition);
    connect(player_, &QMediaPlayer::hasVideoChanged, view, &MediaPlayerView::showPicture);
    connect(player_, &QMediaPlayer::playbackStateChanged, view,
            [view](QMediaPlayer::PlaybackState state) { view->showPlaying(state == QMediaPlayer::PlayingState); });
}

void QtMediaPlayer::togglePlayback()
{
    if (!player_) {
        play();
        return;
    }
    withPlayer([this](QMediaPlayer& player) {
        switch (player.playbackState()) {
        case QMediaPlayer::PlayingState:
            player.pause();
            return;
        case QMediaPlayer::PausedState:
            player.play();
            return;
        case QMediaPlayer::StoppedState:
            // Stopped at the end, or never started: from the beginning, as the window's Play does.
            play();
            return;
        }
    });
}

void QtMediaPlayer::reportError()
{
    if (player_->error() == QMediaPlayer::NoError || failureReported_)
        return;
    failureReported_ = true;
    // The backend may stay "playing" after an error; the view must offer Play again.
    withPlayer([](QMediaPlayer& player) { player.stop(); });
    emit failed(QStringLiteral("The file %1 cannot be played: %2").arg(fileName_, player_->errorString()));
}

void QtMediaPlayer::reportStatus()
{
    switch (player_->mediaStatus()) {
    case QMediaPlayer::EndOfMedia:
        reachedMs_ = player_->position();
        if (reachedMs_ == 0 && player_->duration() > 0 && std::exchange(retryAnEmptyEnd_, false)) {
            gate_->run([this] { startAfresh(); });
            return;
        }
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

std::unique_ptr<MediaPlayer> QtMediaPlayerFactory::create(QWidget* parent, SoundKind kind)
{
    return std::make_unique<QtMediaPlayer>(parent, kind);
}

} // namespace vellori
