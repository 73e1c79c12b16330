// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Merlin's picture (the splash image, the application icon), drawn from his character file.

#include <QPixmap>
#include <QSize>

namespace vellori {

QPixmap characterPicture(QSize size, qreal devicePixelRatio);

} // namespace vellori
