#include "character/speech/SinkAudioOutput.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>

#include "character/speech/SpeechMarks.h"

namespace vellori {

namespace {

// One stream stays open across speeches: opening one costs a round trip to the sound
// server, and some servers take seconds to start a new stream. It closes when idle.
constexpr int idleCloseMilliseconds = 15'000;

QAudioFormat speechFormat()
{
    QAudioFormat format;
    format.setSampleRate(speechSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

qint64 microsecondsFromBytes(qint64 bytes)
{
    return bytes / 2 * 1'000'000 / speechSampleRate;
}

} // namespace

SinkAudioOutput::SinkAudioOutput(QObject* parent)
    : QObject(parent)
{
    idleTimer_.setSingleShot(true);
    idleTimer_.setInterval(idleCloseMilliseconds);
    connect(&idleTimer_, &QTimer::timeout, this, [this] { closeSink(); });
}

SinkAudioOutput::~SinkAudioOutput()
{
    closeSink();
}

bool SinkAudioOutput::sinkIsBroken() const
{
    if (!sink_)
        return true;
    switch (sink_->error()) {
    case QAudio::NoError:
    case QAudio::UnderrunError:  // merely ran dry between speeches
        return false;
    case QAudio::OpenError:
    case QAudio::IOError:
    case QAudio::FatalError:
        return true;
    }
    return true;
}

void SinkAudioOutput::openSink()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(speechFormat()))
        return;
    sink_ = std::make_unique<QAudioSink>(device, speechFormat());
    sink_->start(&buffer_);
    if (sinkIsBroken())
        closeSink();
}

void SinkAudioOutput::closeSink()
{
    idleTimer_.stop();
    if (sink_) {
        sink_->stop();
        sink_.reset();
    }
}

void SinkAudioOutput::begin()
{
    idleTimer_.stop();
    buffer_.clear();
    if (sinkIsBroken()) {
        closeSink();
        openSink();
    }
    speechStartBytes_ = buffer_.bytesRead();
    speechBytes_ = 0;
}

void SinkAudioOutput::write(const QByteArray& pcm)
{
    if (!sink_)
        return;
    buffer_.append(pcm);
    speechBytes_ += pcm.size();
}

void SinkAudioOutput::end()
{
    // After running dry the server waits for a full buffer before it plays again, so a
    // speech shorter than that gets silence after it.
    if (sink_ && speechBytes_ < sink_->bufferSize())
        write(QByteArray(sink_->bufferSize() - speechBytes_, '\0'));
    idleTimer_.start();
}

void SinkAudioOutput::discard()
{
    buffer_.clear();
    idleTimer_.start();
}

std::optional<qint64> SinkAudioOutput::playedMicroseconds() const
{
    if (sinkIsBroken())
        return std::nullopt;
    // The sink counts everything it ever played; audio of an earlier speech still in the
    // server's buffer counts as nothing of this one.
    const qint64 played = sink_->processedUSecs() - microsecondsFromBytes(speechStartBytes_);
    return std::max<qint64>(played, 0);
}

} // namespace vellori
