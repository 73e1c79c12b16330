#pragma once
// Plays speech through the default audio device with a QAudioSink pulling from a buffer.

#include <memory>
#include <QObject>
#include <QTimer>

#include "character/speech/AudioOutput.h"
#include "character/speech/PcmBuffer.h"

class QAudioSink;

namespace vellori {

class SinkAudioOutput : public QObject, public AudioOutput {
    Q_OBJECT
public:
    explicit SinkAudioOutput(QObject* parent = nullptr);
    ~SinkAudioOutput() override;

    void begin() override;
    void write(const QByteArray& pcm) override;
    void end() override;
    void discard() override;
    std::optional<qint64> playedMicroseconds() const override;

    // Bytes the sink has taken so far (all speeches); for measuring latency.
    qint64 bytesTaken() const { return buffer_.bytesRead(); }

private:
    bool sinkIsBroken() const;
    void openSink();
    void closeSink();

    PcmBuffer buffer_;
    std::unique_ptr<QAudioSink> sink_;
    qint64 speechStartBytes_ = 0;  // bytes taken by the sink before the current speech
    qint64 speechBytes_ = 0;       // bytes of the current speech written so far
    QTimer idleTimer_;
};

} // namespace vellori
