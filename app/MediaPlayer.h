// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The media player that windows drive (the ring's hidden player, the media window's
// player); the real one plays through Qt Multimedia, tests use a recorder.

#include <memory>
#include <QObject>
#include <QString>

class QWidget;

namespace vellori {

// What a player's sound is to the sound server, which lists and treats each kind apart
// (a mixer's volume per role, music lowered under a call).
enum class SoundKind { Media, Alarm };

class MediaPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~MediaPlayer() override = default;

    // Names the media the player holds; an empty name leaves it holding none, which
    // ends whatever was playing.
    virtual void setFileName(const QString& fileName) = 0;
    virtual QString fileName() const = 0;

    // Starts the named media from its beginning and returns at once. Never throws: a
    // missing or unplayable file, or no sound device, is reported through failed().
    virtual void play() = 0;

    // How far into the media the last playback got when it reached the end: 0 for a file
    // that holds no sound (an empty or cut one), whatever time its end took to come.
    virtual qint64 reachedMilliseconds() const = 0;

    // False: the user cannot operate the player's own controls.
    virtual void setEnabled(bool enabled) = 0;

    // The player's display and controls, for windows that show it; owned by the player's parent.
    virtual QWidget* view() = 0;

signals:
    // Once per playback that reaches the end of its media.
    void endOfStream();
    void failed(const QString& reason);
};

class MediaPlayerFactory {
public:
    virtual ~MediaPlayerFactory() = default;
    // The player lives as long as the window that asked for it; `parent` owns its view.
    virtual std::unique_ptr<MediaPlayer> create(QWidget* parent, SoundKind kind) = 0;
};

} // namespace vellori
