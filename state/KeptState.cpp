// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/KeptState.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "time/ArmedTime.h"

namespace vellori {

namespace {

QString momentText(const QDateTime& moment)
{
    return moment.toUTC().toString(Qt::ISODate);
}

QJsonObject itemObject(const KeptItem& item)
{
    return QJsonObject{{"time", item.time}, {"armedAt", momentText(item.armedAt)}};
}

// Reads one item; an absent item is nothing armed, a malformed one is a fault.
bool readItem(const QJsonObject& file, const char* key, KeptItem& item, QString& fault)
{
    const QJsonValue value = file.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    // Not an object reads as an empty one, which fails the checks below.
    const QJsonObject object = value.toObject();
    const QString time = object.value("time").toString();
    const QDateTime armedAt = QDateTime::fromString(object.value("armedAt").toString(), Qt::ISODate);
    if (!parseArmedTime(time) || !armedAt.isValid()) {
        fault = QStringLiteral("the %1 is not a time of day with the moment it was set").arg(QLatin1String(key));
        return false;
    }
    item = KeptItem{time, armedAt.toLocalTime()};
    return true;
}

// The clock face's reading of a moment in its own zone, seconds only, with the zone
// stripped: comparisons follow the wall clock, as the watch's do.
QDateTime wallSecond(const QDateTime& moment)
{
    const QTime time = moment.time();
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
    const QJsonValue version = file.value("version");
    if (!version.isDouble() || version.toDouble() != keptStateVersion)
        return {std::nullopt, QStringLiteral("version %1 is not %2").arg(version.toVariant().toString()).arg(keptStateVersion)};
    KeptState state;
    QString fault;
    if (!readItem(file, "alarm", state.alarm, fault) || !readItem(file, "reminder", state.reminder, fault))
        return {std::nullopt, fault};
    const QJsonValue event = file.value("reminder").toObject().value("event");
    if (!event.isUndefined() && !event.isString())
        return {std::nullopt, QStringLiteral("the reminder's event is not a text")};
    state.event = event.toString();
    return {state, QString()};
}

std::optional<Restoration> restorationOf(const KeptItem& item, const QDateTime& now)
{
    const std::optional<QTime> armed = parseArmedTime(item.time);
    if (!armed)
        return std::nullopt;
    const QDateTime armedAt = wallSecond(item.armedAt);
    QDateTime due(armedAt.date(), *armed, Qt::UTC);
    if (due <= armedAt)
        due = due.addDays(1);
    const Restoration::Kind kind = due < wallSecond(now) ? Restoration::Kind::Missed : Restoration::Kind::Armed;
    return Restoration{kind, QDateTime(due.date(), due.time())};
}

std::optional<TimeOfDaySelection> selectionOfArmedTime(const QString& time)
{
    if (!parseArmedTime(time))
        return std::nullopt;
    const QStringList parts = time.split(QRegularExpression(QStringLiteral("[: ]")));
    return normaliseSelection(parts[0], parts[1], parts[2], parts[3]);
}

} // namespace vellori
