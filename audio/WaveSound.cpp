// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/WaveSound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include <QFile>
#include <QtEndian>

#include "audio/SampleFormat.h"

namespace vellori {

namespace {

// Longer than any alarm or effect sound: a bigger file is not read into memory.
constexpr qint64 largestFile = 16 * 1024 * 1024;

// The bytes are copied because a field in the file may sit at an address not aligned for a 32-bit
// read. The caller makes sure that four bytes are there.
quint32 little32(const char* bytes)
{
    quint32 value = 0;
    std::memcpy(&value, bytes, 4);
    return qFromLittleEndian(value);
}

quint16 little16(const char* bytes)
{
    quint16 value = 0;
    std::memcpy(&value, bytes, 2);
    return qFromLittleEndian(value);
}

// Holds the header's values as read; decodeWave checks their ranges before the functions below
// divide by them.
struct Format {
    int channels = 0;
    int rate = 0;
    int bits = 0;
};

// One sample of `bits` at `bytes`, scaled to -1..1.
double sampleAt(const char* bytes, int bits)
{
    switch (bits) {
    case 8:
        // 8-bit WAVE samples are unsigned with silence at 128, while the wider ones are signed.
        return (double(quint8(bytes[0])) - 128.0) / 128.0;
    case 16:
        return double(qint16(little16(bytes))) / 32768.0;
    case 24: {
        // The three bytes fill the top of the 32-bit value, so the sample's sign bit becomes the
        // sign of the whole and the 32-bit divisor fits: bytes 00 00 80 give -1.0.
        const qint32 value = qint32(quint32(quint8(bytes[0])) << 8 | quint32(quint8(bytes[1])) << 16
                                    | quint32(quint8(bytes[2])) << 24);
        return double(value) / 2147483648.0;
    }
    default:
        return double(qint32(little32(bytes))) / 2147483648.0;
    }
}

std::vector<double> mixedDown(const QByteArray& data, const Format& format)
{
    const int frameBytes = format.channels * format.bits / 8;
    // Rounds down, so a frame cut off at the end is dropped: 10 bytes of 16-bit stereo hold 2
    // frames of 4.
    const qsizetype frames = data.size() / frameBytes;
    std::vector<double> mono(size_t(frames), 0.0);
    for (qsizetype frame = 0; frame < frames; ++frame) {
        const char* at = data.constData() + frame * frameBytes;
        double sum = 0;
        for (int channel = 0; channel < format.channels; ++channel)
            sum += sampleAt(at + channel * format.bits / 8, format.bits);
        mono[size_t(frame)] = sum / format.channels;
    }
    return mono;
}

// Each output sample is the mean of the input it covers (no aliasing from a lower rate),
// or read between two input samples (a higher one).
QByteArray resampled(const std::vector<double>& mono, int rate)
{
    // Input samples per output sample: 2.0 for a 44100 Hz file, 0.5 for 11025 Hz.
    const double step = double(rate) / outputSampleRate;
    const qsizetype count = qsizetype(double(mono.size()) / step);
    QByteArray pcm(count * qsizetype(sizeof(qint16)), '\0');
    auto* out = reinterpret_cast<qint16*>(pcm.data());
    for (qsizetype index = 0; index < count; ++index) {
        const double from = double(index) * step;
        double value = 0;
        if (step > 1) {
            const size_t first = size_t(from);
            // At step 2.0, output 3 averages inputs 6 and 7. The bound keeps a rounded-up end
            // inside the input.
            const size_t last = std::min(mono.size(), size_t(from + step));
            for (size_t at = first; at < last; ++at)
                value += mono[at];
            value /= double(std::max<size_t>(1, last - first));
        } else {
            const size_t at = size_t(from);
            const double weight = from - double(at);
            // The last input sample has no successor and stands in for it. At step 0.5, output 1
            // lies at 0.5, halfway between inputs 0 and 1.
            const double next = at + 1 < mono.size() ? mono[at + 1] : mono[at];
            value = mono[at] * (1 - weight) + next * weight;
        }
        out[index] = qint16(std::clamp(std::lround(value * 32767.0), -32768L, 32767L));
    }
    return pcm;
}

} // namespace

WaveSound decodeWave(const QByteArray& file)
{
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return {{}, QStringLiteral("it is not a WAVE file")};
    std::optional<Format> format;
    QByteArray data;
    bool dataFound = false;
    qsizetype at = 12;
    while (at + 8 <= file.size()) {
        const QByteArray id = file.mid(at, 4);
        // Held in 64 bits, so a size of 2 GiB or more stays positive.
        const qint64 size = little32(file.constData() + at + 4);
        const qsizetype body = at + 8;
        // A chunk that claims more than the file holds is cut to what is there, so a truncated
        // sound still plays as far as it goes.
        const qsizetype length = qsizetype(std::min<qint64>(size, file.size() - body));
        if (id == "fmt ") {
            if (length < 16)
                return {{}, QStringLiteral("its format is cut short")};
            const char* fields = file.constData() + body;
            if (little16(fields) != 1)
                return {{}, QStringLiteral("it is not plain PCM")};
            // A rate too big for int turns negative and fails the range check below.
            format = Format{little16(fields + 2), int(little32(fields + 4)), little16(fields + 14)};
        } else if (id == "data") {
            data = file.mid(body, length);
            dataFound = true;
        }
        // Chunks are padded to an even length: a body of 5 bytes moves on by 6.
        at = body + qsizetype(size) + (size & 1);
        if (size > file.size())
            break;
    }
    if (!format || !dataFound)
        return {{}, QStringLiteral("it has no format or no sound data")};
    // Past this check no divisor is zero, and sampleAt's default case can only mean 32 bits.
    if (format->channels < 1 || format->channels > 16 || format->rate < 1000 || format->rate > 384000
        || (format->bits != 8 && format->bits != 16 && format->bits != 24 && format->bits != 32))
        return {{}, QStringLiteral("its format (%1 channels, %2 Hz, %3 bits) is not one this program plays")
                        .arg(format->channels)
                        .arg(format->rate)
                        .arg(format->bits)};
    QByteArray pcm = resampled(mixedDown(data, *format), format->rate);
    // Also reached when the data is too short for one output sample, such as a single frame at
    // 44100 Hz.
    if (pcm.isEmpty())
        return {{}, QStringLiteral("it holds no sound")};
    return {pcm, QString()};
}

WaveSound readWaveFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("%1: %2").arg(path, file.errorString())};
    if (file.size() > largestFile)
        return {{}, QStringLiteral("%1 is too big for a short sound").arg(path)};
    // The read is capped as well, in case the file grows after its size was checked.
    WaveSound sound = decodeWave(file.read(largestFile));
    if (!sound.fault.isEmpty())
        sound.fault = QStringLiteral("%1: %2").arg(path, sound.fault);
    return sound;
}

} // namespace vellori
