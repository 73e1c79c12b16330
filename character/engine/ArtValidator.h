// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Checks that character art is a plain, bounded SVG before Qt Svg ever sees it.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vellori {

class ArtValidator {
public:
    // Throws PlatformError when the art is not well-formed SVG made of drawing elements
    // only (no scripts, images, external references or <use> chains), is too large or
    // too deep, or lacks one of `requiredIds`.
    static void validate(const QByteArray& svg, const QStringList& requiredIds);
};

} // namespace vellori
