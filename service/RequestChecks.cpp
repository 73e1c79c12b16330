// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/RequestChecks.h"

#include <algorithm>
#include <limits>

namespace vellori {

namespace {

// Checks and adjusts what bus callers send before it is queued, keeping no state. checkText
// refuses long or blank text, counting code points by skipping low surrogates, so an emoji of two
// UTF-16 units counts once. nearestScreenPoint moves a point that is on no screen to the closest
// screen edge.
qsizetype codePoints(const QString& text)
{
    qsizetype count = 0;
    for (const QChar unit : text)
        count += !unit.isLowSurrogate();
    return count;
}

QPoint clampedInto(QPoint point, const QRect& area)
{
    return QPoint(std::clamp(point.x(), area.left(), area.right()), std::clamp(point.y(), area.top(), area.bottom()));
}

} // namespace

std::optional<ServiceError> checkText(const QString& text)
{
    // The size in UTF-16 units is never below the number of code points, so shorter text needs no
    // count.
    if (text.size() > maximumTextCharacters) {
        const qsizetype length = codePoints(text);
        if (length > maximumTextCharacters)
            return ServiceError{serviceErrors::tooLong,
                                QStringLiteral("The text has %1 characters; at most %2 are taken.")
                                    .arg(length).arg(maximumTextCharacters)};
    }
    if (text.trimmed().isEmpty())
        return ServiceError{serviceErrors::emptyText, QStringLiteral("The text is empty: there is nothing to say.")};
    return std::nullopt;
}

QPoint nearestScreenPoint(QPoint point, const QList<QRect>& screens)
{
    std::optional<QPoint> nearest;
    qint64 nearestDistance = std::numeric_limits<qint64>::max();
    for (const QRect& screen : screens) {
        if (screen.contains(point))
            return point;
        const QPoint candidate = clampedInto(point, screen);
        const QPoint offset = candidate - point;
        // Widened before multiplying: an offset of 50000 squared exceeds a 32-bit int.
        const qint64 distance = qint64(offset.x()) * offset.x() + qint64(offset.y()) * offset.y();
        // On a tie the earlier screen wins.
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = candidate;
        }
    }
    // Without screens the point stays unchanged.
    return nearest.value_or(point);
}

} // namespace vellori
