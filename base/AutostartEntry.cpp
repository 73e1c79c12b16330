// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/AutostartEntry.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace vellori {

namespace {

// Characters that make a desktop entry's Exec argument need quotes.
const QString reservedCharacters = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");

} // namespace

AutostartEntry::AutostartEntry(QString program) : program_(std::move(program)) {}

QString AutostartEntry::filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/vellori.desktop");
}

bool AutostartEntry::isOn()
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A desktop may switch an entry off by marking it hidden rather than removing it.
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed == "Hidden=true" || trimmed == "X-GNOME-Autostart-enabled=false")
            return false;
    }
    return true;
}

QString AutostartEntry::contents() const
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Vellori\n"
                          "Comment=Start Vellori with the desktop session\n"
                          "Exec=%1\n"
                          "Icon=vellori\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(desktopExecArgument(program_));
}

QString AutostartEntry::setOn(bool on) const
{
    const QString path = filePath();
    if (!on) {
        if (QFile::exists(path) && !QFile::remove(path))
            return QStringLiteral("The autostart entry %1 cannot be removed.").arg(path);
        return {};
    }
    if (!QDir().mkpath(QFileInfo(path).path()))
        return QStringLiteral("The folder %1 cannot be made.").arg(QFileInfo(path).path());
    // Written whole or not at all: a full disk leaves the entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents().toUtf8()) < 0 || !file.commit())
        return QStringLiteral("The autostart entry %1 cannot be written: %2").arg(path, file.errorString());
    return {};
}

QString desktopExecArgument(const QString& program)
{
    QString escaped = program;
    // Inside an Exec key a backslash is itself escaped, and the percent sign is a field code.
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    const bool quoted = std::any_of(program.begin(), program.end(), [](QChar c) { return reservedCharacters.contains(c); });
    if (!quoted)
        return escaped;
    QString inner;
    for (const QChar c : escaped) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            inner += QLatin1Char('\\');
        inner += c;
    }
    // In a desktop file's string values a backslash is escaped once more.
    inner.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

} // namespace vellori
