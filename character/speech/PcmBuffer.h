#pragma once
// The speech audio that the audio sink pulls: filled as synthesis goes, emptied as played.
// It never ends: between speeches it is merely empty.

#include <deque>
#include <QByteArray>
#include <QIODevice>

namespace vellori {

class PcmBuffer : public QIODevice {
    Q_OBJECT
public:
    explicit PcmBuffer(QObject* parent = nullptr);

    void append(const QByteArray& pcm);
    // Drops what was not read yet.
    void clear();
    qint64 bytesRead() const { return bytesRead_; }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    bool atEnd() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    std::deque<QByteArray> chunks_;
    qsizetype frontOffset_ = 0;  // bytes of chunks_.front() already read
    qint64 available_ = 0;
    qint64 bytesRead_ = 0;
};

} // namespace vellori
