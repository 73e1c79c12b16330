// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A WAVE file of 16-bit mono samples, for the sounds the tests play.

#include <functional>
#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

namespace vellori::testing {

// `count` samples at `rate` per second; `sampleAt(index)` gives each.
inline QByteArray monoWave(quint32 rate, quint32 count, const std::function<qint16(quint32)>& sampleAt)
{
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + count * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(count * 2);
    for (quint32 index = 0; index < count; ++index)
        out << sampleAt(index);
    return wav;
}

} // namespace vellori::testing
