// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads a WAVE file's PCM into the form the program's own sound streams play (mono 16-bit
// at the speech sample rate), so that short sounds need no media framework, whose calls
// can wait on a stalled sound server.

#include <QByteArray>
#include <QString>

namespace vellori {

struct WaveSound {
    QByteArray pcm;  // mono 16-bit little-endian at outputSampleRate; empty on failure
    QString fault;   // why the file cannot be played; empty on success
};

// Integer PCM of 8, 16, 24 or 32 bits, any channel count and rate; channels are mixed
// down and the rate converted.
WaveSound decodeWave(const QByteArray& file);

// Reads and decodes the file at `path` (at most a few megabytes: these are short sounds).
WaveSound readWaveFile(const QString& path);

} // namespace vellori
