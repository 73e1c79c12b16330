#pragma once
// What reaches the sound server: the default sink of the private PulseAudio server that
// scripts/headless.sh starts, recorded at its monitor with parec.

#include <vector>
#include <QByteArray>
#include <QProcess>
#include <QString>

namespace vellori::testing {

// The sink to record, or nothing when there is no server to play to.
QString defaultSink();

// Records what the sink plays from construction on: 16-bit stereo at 44.1 kHz.
class MonitorRecording {
public:
    explicit MonitorRecording(const QString& sink);
    ~MonitorRecording();
    // Milliseconds recorded so far, for marking moments in the recording.
    qint64 recordedMilliseconds();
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
