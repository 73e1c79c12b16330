// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A still picture of a character in its rest pose, for the splash and the program icon.

#include <QPixmap>
#include <QSize>
#include <QString>

namespace vellori {

class CharacterPortrait {
public:
    // `characterFile` is found like a loaded character. The figure is fitted into `size`
    // (logical pixels, aspect kept, centred) at `devicePixelRatio`. Throws PlatformError.
    static QPixmap render(const QString& characterFile, QSize size, qreal devicePixelRatio = 1.0);
};

} // namespace vellori
