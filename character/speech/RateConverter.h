// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Brings a voice's own sample rate to the speech rate, streamed chunk by chunk, through a
// windowed-sinc low-pass: the images that plain interpolation leaves above the voice's own
// band (a 16 kHz voice's 5-8 kHz sounds mirrored at 8-11 kHz) are kept below hearing.

#include <vector>
#include <QByteArray>

namespace vellori {

class RateConverter {
public:
    // Samples at `fromRate` in, at `toRate` out, each multiplied by `gain`.
    RateConverter(int fromRate, int toRate, double gain);

    // Starts a new input, which plays from the next output sample on.
    void restart();
    // Appends to `out` (mono 16-bit) every output sample that the input so far decides.
    void convert(const short* samples, int count, QByteArray& out);
    // The input has ended: appends the samples still owed for it.
    void finish(QByteArray& out);

private:
    void produce(qint64 available, QByteArray& out);
    double kernel(double distance) const;

    double step_;    // input samples per output sample
    double width_;   // input samples on each side of an output sample that it reads
    double gain_;
    std::vector<float> table_;  // the kernel, finely sampled
    std::vector<float> input_;  // every input sample the filter may still need
    qint64 inputBase_ = 0;      // the index of input_[0] in the whole input
    qint64 inputCount_ = 0;
    qint64 produced_ = 0;
};

} // namespace vellori
