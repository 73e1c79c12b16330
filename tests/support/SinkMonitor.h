// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What reaches the sound server: the default sink of the private PulseAudio server that
// scripts/headless.sh starts, recorded at its monitor with parec.

#include <vector>
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace vellori::testing {

// The sink to record, or nothing when there is no server to play to.
QString defaultSink();

// The playback streams of the server at `serverAddress` (or the environment's) as pactl
// lists them; null when no server answers.
QString playbackStreams(const QString& serverAddress = {});

// A sound server of the test's own, with a null sink named as the shared one, and every
// stream of this process sent to it while it lives: a test that asserts silence hears no
// other test's sound. Without pulseaudio it is not running.
class PrivateSoundServer {
public:
    PrivateSoundServer();
    ~PrivateSoundServer();

    // Stopped, the server is gone and the process's streams find nobody at its address;
    // started again, it answers there once more.
    bool start();
    void stop();
    bool isRunning() const { return running_; }
    // Stops and continues the server's process (SIGSTOP, SIGCONT): a server that hangs
    // with its socket open, as one stuck or being debugged does.
    void freeze();
    void thaw();
    QString address() const;
    QString sink() const { return QStringLiteral("vellori_sink"); }

private:
    QTemporaryDir folder_;
    QProcess server_;
    QByteArray previousAddress_;
    bool running_ = false;
};

// Records what the sink plays from construction on: 16-bit stereo at 44.1 kHz; on the
// server at `serverAddress`, or else the one the environment names.
class MonitorRecording {
public:
    explicit MonitorRecording(const QString& sink, const QString& serverAddress = {});
    ~MonitorRecording();
    // Milliseconds recorded so far, for marking moments in the recording.
    qint64 recordedMilliseconds();
    // Everything recorded so far, to be read while the recording goes on.
    const QByteArray& recorded();
    QByteArray stop();

private:
    QProcess recorder_;
    QByteArray recorded_;
};

// For each 10 ms of the recording: louder than a whisper.
std::vector<bool> loudWindows(const QByteArray& recording);

// Milliseconds of the recording louder than a whisper, from `fromMs` up to `toMs`.
int audibleMilliseconds(const QByteArray& recording, qint64 fromMs = 0, qint64 toMs = -1);

} // namespace vellori::testing
