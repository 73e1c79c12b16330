// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/KeptState.h"

#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "time/ArmedTime.h"

namespace vellori {

namespace {

// Turns the kept alarm and reminder into JSON and back, and works out what a start makes of each.
// Encoding writes only armed items. Decoding checks the version first and then reads each item by
// itself, so that a bad one is dropped while the other stands. Restoration compares wall-clock
// readings in whole seconds. Faults come back as text for the caller, and the present moment is
// passed in.
QString momentText(const QDateTime& moment)
{
    return moment.toUTC().toString(Qt::ISODate);
}

QJsonObject itemObject(const KeptItem& item)
{
    return QJsonObject{{"time", item.time}, {"armedAt", momentText(item.armedAt)}};
}

// Reads one item; an absent item is nothing armed. A malformed one is a fault, and the item
// stays unarmed.
bool readItem(const QJsonObject& file, const char* key, KeptItem& item, QString& fault)
{
    const QJsonValue value = file.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    // Not an object reads as an empty one, which fails the checks below.
    const QJsonObject object = value.toObject();
    // A field that is absent or not a text reads as an empty text, so wrong types need no check of
    // their own.
    const QString time = object.value("time").toString();
    const QDateTime armedAt = QDateTime::fromString(object.value("armedAt").toString(), Qt::ISODate);
    if (!parseArmedTime(time) || !armedAt.isValid()) {
        fault = QStringLiteral("the %1 is not a time of day with the moment it was set").arg(QLatin1String(key));
        return false;
    }
    // Assigned only after both checks, so a fault leaves the caller's item as it was. The file
    // holds UTC; local time is needed again because restorationOf reads the wall clock from it.
    item = KeptItem{time, armedAt.toLocalTime()};
    return true;
}

// The version as a whole number, written as a number or, by a hand, as a text of one.
std::optional<qint64> versionNumber(const QJsonValue& version)
{
    if (version.isDouble()) {
        // Below 1e15 a double holds whole numbers exactly and the cast cannot overflow. 1.0 gives
        // 1, 1.5 gives nothing.
        const double number = version.toDouble();
        if (std::abs(number) < 1e15 && number == std::trunc(number))
            return qint64(number);
        return std::nullopt;
    }
    bool ok = false;
    // A text such as " 1 " gives 1. A value that is neither number nor text becomes an empty text,
    // which fails the conversion.
    const qint64 number = version.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

QString versionFault(const QJsonValue& version)
{
    if (version.isUndefined())
        return QStringLiteral("it has no version");
    const std::optional<qint64> number = versionNumber(version);
    if (!number) {
        // A JSON document holds an array or object at its top, so the bare value is wrapped in an
        // array and the two brackets are cut off again: [true] is shown as true.
        const QByteArray shown = QJsonDocument(QJsonArray{version}).toJson(QJsonDocument::Compact);
        return QStringLiteral("its version %1 is not a whole number").arg(QString::fromUtf8(shown.mid(1, shown.size() - 2)));
    }
    if (*number != keptStateVersion)
        return QStringLiteral("its version is %1, this program reads version %2").arg(*number).arg(keptStateVersion);
    return QString();
}

// The clock face's reading of a moment in its own zone, seconds only, with the zone
// stripped: comparisons follow the wall clock, as the watch's do.
QDateTime wallSecond(const QDateTime& moment)
{
    const QTime time = moment.time();
    // The UTC label converts nothing. It keeps daylight saving gaps out of the comparisons and of
    // the added day.
    return QDateTime(moment.date(), QTime(time.hour(), time.minute(), time.second()), Qt::UTC);
}

} // namespace

QByteArray encodeKeptState(const KeptState& state)
{
    QJsonObject file{{"version", keptStateVersion}};
    if (state.alarm.isArmed())
        file.insert("alarm", itemObject(state.alarm));
    if (state.reminder.isArmed()) {
        QJsonObject reminder = itemObject(state.reminder);
        reminder.insert("event", state.event);
        file.insert("reminder", reminder);
    }
    return QJsonDocument(file).toJson(QJsonDocument::Indented);
}

DecodedState decodeKeptState(const QByteArray& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return {std::nullopt, QStringLiteral("not JSON: %1 at byte %2").arg(error.errorString()).arg(error.offset)};
    if (!document.isObject())
        return {std::nullopt, QStringLiteral("not a JSON object")};
    const QJsonObject file = document.object();
    if (const QString fault = versionFault(file.value("version")); !fault.isEmpty())
        return {std::nullopt, fault};
    KeptState state;
    QStringList faults;
    QStringList lost;
    QString fault;
    if (!readItem(file, "alarm", state.alarm, fault)) {
        faults << fault;
        lost << QStringLiteral("alarm");
    }
    const QJsonValue event = file.value("reminder").toObject().value("event");
    if (!readItem(file, "reminder", state.reminder, fault)) {
        faults << fault;
        lost << QStringLiteral("reminder");
    } else if (!event.isUndefined() && !event.isString()) {
        // A reminder is its event: without a readable one it is not kept.
        state.reminder = KeptItem{};
        faults << QStringLiteral("the reminder's event is not a text");
        lost << QStringLiteral("reminder");
    } else if (state.reminder.isArmed()) {
        // An absent event passes the check above and leaves an empty text here.
        state.event = event.toString();
    }
    return {state, faults.join(QStringLiteral("; ")), lost};
}

std::optional<Restoration> restorationOf(const KeptItem& item, const QDateTime& now)
{
    const std::optional<QTime> armed = parseArmedTime(item.time);
    if (!armed)
        return std::nullopt;
    const QDateTime armedAt = wallSecond(item.armedAt);
    QDateTime due(armedAt.date(), *armed, Qt::UTC);
    // Set at 22:00:00 for 7:00:00 AM, it is due the next morning. Set at exactly 7:00:00 for that
    // same time, it is also due a day later, not at once.
    if (due <= armedAt)
        due = due.addDays(1);
    // An item due in the very second shown now still counts as armed.
    const Restoration::Kind kind = due < wallSecond(now) ? Restoration::Kind::Missed : Restoration::Kind::Armed;
    // Built anew without the UTC label, so the same clock reading becomes local time.
    return Restoration{kind, QDateTime(due.date(), due.time())};
}

std::optional<TimeOfDaySelection> selectionOfArmedTime(const QString& time)
{
    if (!parseArmedTime(time))
        return std::nullopt;
    // 7:05:09 AM splits into 7, 05, 09 and AM. The indexes below need all four parts, so
    // parseArmedTime must accept no shorter form.
    const QStringList parts = time.split(QRegularExpression(QStringLiteral("[: ]")));
    return normaliseSelection(parts[0], parts[1], parts[2], parts[3]);
}

} // namespace vellori
