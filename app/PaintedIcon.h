// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An icon drawn by a function at whatever size is asked. Unlike an icon made from pixmaps,
// it leaves nothing in Qt's pixmap cache, so windows that come and go keep no pictures.

#include <functional>
#include <QIcon>

class QPainter;

namespace vellori {

// Draws the icon into `frame` (which may be any size) for `mode` (Normal, Disabled, ...).
using IconPainter = std::function<void(QPainter& painter, const QRectF& frame, QIcon::Mode mode)>;

QIcon paintedIcon(IconPainter painter);

} // namespace vellori
