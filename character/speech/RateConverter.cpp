// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/speech/RateConverter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vellori {

namespace {

// Input samples on each side of an output sample (more when the rate falls): with a
// Blackman window, a transition band of about a tenth of the band and a stop band of
// about -74 dB.
constexpr int halfWidth = 32;
// Kernel values per input sample, read with linear interpolation.
constexpr int tableResolution = 512;

double blackman(double x)  // x in [-1, 1]
{
    const double phase = std::numbers::pi * (x + 1);
    return 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2 * phase);
}

} // namespace

RateConverter::RateConverter(int fromRate, int toRate, double gain)
    : step_(double(fromRate) / toRate)
    , width_(halfWidth * std::max(1.0, step_))
    , gain_(gain)
{
    // Below the lower of the two Nyquist frequencies, with room for the transition band;
    // in cycles per input sample.
    const double cutoff = 0.45 * std::min(1.0, 1.0 / step_);
    const int entries = int(std::ceil((width_ + 1) * tableResolution)) + 2;
    table_.resize(size_t(entries));
    for (int entry = 0; entry < entries; ++entry) {
        const double distance = double(entry) / tableResolution;
        const double x = 2 * cutoff * distance;
        const double sinc = x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
        table_[size_t(entry)] = float(distance > width_ ? 0.0 : 2 * cutoff * sinc * blackman(distance / (width_ + 1)));
    }
}

double RateConverter::kernel(double distance) const
{
    const double position = std::abs(distance) * tableResolution;
    const auto entry = size_t(position);
    const double fraction = position - double(entry);
    return table_[entry] * (1 - fraction) + table_[entry + 1] * fraction;
}

void RateConverter::restart()
{
    input_.clear();
    inputBase_ = 0;
    inputCount_ = 0;
    produced_ = 0;
}

void RateConverter::convert(const short* samples, int count, QByteArray& out)
{
    input_.insert(input_.end(), samples, samples + count);
    inputCount_ += count;
    produce(inputCount_, out);
}

void RateConverter::finish(QByteArray& out)
{
    // Silence after the end lets the last samples be filtered like the others.
    const auto padding = qint64(std::ceil(width_)) + 1;
    input_.insert(input_.end(), size_t(padding), 0.0f);
    produce(inputCount_ + padding, out);
    restart();
}

void RateConverter::produce(qint64 available, QByteArray& out)
{
    for (;; ++produced_) {
        const double center = double(produced_) * step_;
        // Output only within the input's span, and only once the filter has all it reads.
        if (center >= double(inputCount_) || std::floor(center + width_) >= double(available))
            break;
        const qint64 first = std::max<qint64>(inputBase_, qint64(std::ceil(center - width_)));
        const auto last = qint64(std::floor(center + width_));
        double sum = 0;
        for (qint64 index = first; index <= last; ++index)
            sum += input_[size_t(index - inputBase_)] * kernel(double(index) - center);
        const auto sample = qint16(std::clamp(std::lround(sum * gain_), -32768L, 32767L));
        out.append(reinterpret_cast<const char*>(&sample), 2);
    }
    // Forget what no later output sample reads.
    const auto needed = qint64(std::floor(double(produced_) * step_ - width_)) - 1;
    if (needed > inputBase_) {
        const qint64 drop = std::min<qint64>(needed - inputBase_, qint64(input_.size()));
        input_.erase(input_.begin(), input_.begin() + drop);
        inputBase_ += drop;
    }
}

} // namespace vellori
