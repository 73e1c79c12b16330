#include "character/speech/PcmBuffer.h"

#include <algorithm>
#include <cstring>

namespace vellori {

PcmBuffer::PcmBuffer(QObject* parent)
    : QIODevice(parent)
{
    // Unbuffered: QIODevice's own read-ahead would hide from the sink what is left.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void PcmBuffer::append(const QByteArray& pcm)
{
    if (pcm.isEmpty())
        return;
    chunks_.push_back(pcm);
    available_ += pcm.size();
    // A sink that ran dry waits for this before it pulls again.
    emit readyRead();
}

void PcmBuffer::clear()
{
    chunks_.clear();
    frontOffset_ = 0;
    available_ = 0;
}

qint64 PcmBuffer::bytesAvailable() const
{
    return available_ + QIODevice::bytesAvailable();
}

bool PcmBuffer::atEnd() const
{
    // An empty buffer is waiting for the next speech, not finished: a sink that took it
    // for finished would drain and stop.
    return false;
}

qint64 PcmBuffer::readData(char* data, qint64 maxSize)
{
    qint64 copied = 0;
    while (copied < maxSize && !chunks_.empty()) {
        const QByteArray& front = chunks_.front();
        const qint64 take = std::min<qint64>(maxSize - copied, front.size() - frontOffset_);
        std::memcpy(data + copied, front.constData() + frontOffset_, size_t(take));
        copied += take;
        frontOffset_ += take;
        if (frontOffset_ == front.size()) {
            chunks_.pop_front();
            frontOffset_ = 0;
        }
    }
    available_ -= copied;
    bytesRead_ += copied;
    return copied;
}

qint64 PcmBuffer::writeData(const char*, qint64)
{
    return -1;
}

} // namespace vellori
