// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PaintedIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace vellori {

namespace {

// Hands every paint request to the stored function, either straight onto the caller's painter or
// onto a fresh transparent pixmap, so no drawn picture is kept between requests.
class PaintedIconEngine final : public QIconEngine {
public:
    explicit PaintedIconEngine(IconPainter painter) : painter_(std::move(painter)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // The function may change the pen, brush or transform; the caller's painter gets its own
        // state back afterwards.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter_(*painter, rect, mode);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return picture;
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // A 16x16 request at scale 2 is painted on 32x32 pixels, and the ratio makes it measure
        // 16x16 again.
        QPixmap picture = pixmap(size * scale, mode, state);
        picture.setDevicePixelRatio(scale);
        return picture;
    }

    QIconEngine* clone() const override { return new PaintedIconEngine(painter_); }
    QString key() const override { return QStringLiteral("vellori.painted"); }

private:
    IconPainter painter_;
};

} // namespace

QIcon paintedIcon(IconPainter painter)
{
    // The icon takes ownership of the engine.
    return QIcon(new PaintedIconEngine(std::move(painter)));
}

} // namespace vellori
