// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/engine/FigureFrames.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>
#include <QVector>

namespace vellori {

namespace {

// A slow movement moves a part less than this between two frames: such a frame looks as
// the one on screen does, and is not drawn.
constexpr double unseenShiftDevicePixels = 0.5;

} // namespace

FigureFrames::FigureFrames(std::shared_ptr<const CharacterData> character)
    : renderer_(std::move(character))
{
}

const FigureFrames::Frame& FigureFrames::show(const FigurePose& pose, qreal ratio, qreal devicePixelRatio)
{
    onScreen_ = pose;
    onScreenRatio_ = ratio;
    for (const std::optional<Frame>& recent : recent_) {
        if (recent && recent->ratio == ratio && recent->pose == pose)
            return *recent;
    }
    QImage image = renderer_.render(pose, ratio);
    image.setDevicePixelRatio(devicePixelRatio);
    QRegion shape = opaqueRegion(image);
    recent_[1] = std::move(recent_[0]);
    recent_[0] = Frame{pose, ratio, std::move(image), std::move(shape)};
    return *recent_[0];
}

bool FigureFrames::looksChanged(const FigurePose& pose, qreal ratio)
{
    return !onScreen_ || onScreenRatio_ != ratio || renderer_.deviceShift(*onScreen_, pose, ratio) >= unseenShiftDevicePixels;
}

void FigureFrames::forget()
{
    recent_ = {};
    onScreen_.reset();
}

namespace {

// The device pixels [first, last) that logical pixel `index` covers at `ratio`; at a
// fractional ratio neighbours share a device pixel, so none is left out.
std::pair<int, int> devicePixelsOf(int index, qreal ratio, int limit)
{
    const int first = int(std::floor(index * ratio));
    const int last = int(std::ceil((index + 1) * ratio));
    return {std::min(first, limit), std::min(std::max(last, first + 1), limit)};
}

// Marks each device column that is fairly opaque in any of the device rows [top, bottom).
void markOpaqueColumns(const QImage& source, int top, int bottom, std::vector<quint8>& marks)
{
    quint8* __restrict columns = marks.data();
    const size_t width = marks.size();
    std::fill_n(columns, width, quint8(0));
    for (int row = top; row < bottom; ++row) {
        const QRgb* __restrict line = reinterpret_cast<const QRgb*>(source.constScanLine(row));
        for (size_t column = 0; column < width; ++column)
            columns[column] |= quint8((line[column] >> 24) > 64);
    }
}

} // namespace

QRegion opaqueRegion(const QImage& image)
{
    const qreal ratio = image.devicePixelRatio();
    const QImage source = image.format() == QImage::Format_ARGB32_Premultiplied
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = int(std::ceil(source.width() / ratio - 0.001));
    const int height = int(std::ceil(source.height() / ratio - 0.001));
    std::vector<std::pair<int, int>> columns(size_t(std::max(0, width)));
    for (int x = 0; x < width; ++x)
        columns[size_t(x)] = devicePixelsOf(x, ratio, source.width());
    QVector<QRect> runs;
    std::vector<quint8> opaqueColumns(size_t(source.width()));
    // A logical pixel belongs to the shape when any of its device pixels is fairly opaque.
    for (int y = 0; y < height; ++y) {
        const auto [top, bottom] = devicePixelsOf(y, ratio, source.height());
        markOpaqueColumns(source, top, bottom, opaqueColumns);
        int runStart = -1;
        for (int x = 0; x <= width; ++x) {
            bool opaque = false;
            if (x < width) {
                const auto [first, last] = columns[size_t(x)];
                opaque = std::any_of(opaqueColumns.begin() + first, opaqueColumns.begin() + last, [](quint8 o) { return o != 0; });
            }
            if (opaque && runStart < 0)
                runStart = x;
            if (!opaque && runStart >= 0) {
                runs.append(QRect(runStart, y, x - runStart, 1));
                runStart = -1;
            }
        }
    }
    QRegion region;
    region.setRects(runs.constData(), int(runs.size()));
    return region;
}

} // namespace vellori
