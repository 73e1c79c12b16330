// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the bus refuses before anything is queued: texts too long or empty, and where a
// point outside every screen goes instead. Plain logic, so that each case is tested alone.

#include <optional>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

namespace vellori {

// A refusal as the bus gives it: an error name of ours and a sentence for people.
struct ServiceError {
    QString name;
    QString message;
};

namespace serviceErrors {
inline const QString tooLong = QStringLiteral("org.vellori.Vellori.Error.TooLong");
inline const QString emptyText = QStringLiteral("org.vellori.Vellori.Error.EmptyText");
inline const QString unknownAnimation = QStringLiteral("org.vellori.Vellori.Error.UnknownAnimation");
inline const QString unknownRequest = QStringLiteral("org.vellori.Vellori.Error.UnknownRequest");
inline const QString busy = QStringLiteral("org.vellori.Vellori.Error.Busy");
inline const QString unknownVoice = QStringLiteral("org.vellori.Vellori.Error.UnknownVoice");
inline const QString failed = QStringLiteral("org.vellori.Vellori.Error.Failed");
} // namespace serviceErrors

// A longer text would keep him talking for hours and the queue's memory unbounded.
constexpr int maximumTextCharacters = 100000;
// Requests of the bus that may wait at once; a flood beyond is refused, never queued.
constexpr int maximumWaitingRequests = 64;

// Refuses a text to say or think: more than maximumTextCharacters characters (code
// points, not UTF-16 units) or nothing but blanks.
std::optional<ServiceError> checkText(const QString& text);

// `point` if a screen holds it, else the nearest point of the nearest screen. No screens:
// the point as given.
QPoint nearestScreenPoint(QPoint point, const QList<QRect>& screens);

} // namespace vellori
