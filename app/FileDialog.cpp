// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace vellori {

namespace {

// "MP3 File(*.mp3)" already names its pattern; Qt adds the pattern itself.
QString labelWithoutPattern(const QString& label)
{
    // Cuts from the last opening bracket, and only when the label ends with a closing one. A label
    // that is nothing but a pattern, such as "(*.mp3)", comes out empty, and openFilters() then
    // shows the patterns in its place.
    const QString trimmed = label.trimmed();
    const qsizetype open = trimmed.lastIndexOf(QLatin1Char('('));
    if (!trimmed.endsWith(QLatin1Char(')')) || open < 0)
        return trimmed;
    return trimmed.left(open).trimmed();
}

// "*.mp3; *.wav" gives two patterns, trimmed of blanks. The list is never empty: a pattern with
// nothing usable in it matches every file.
QStringList qtPatterns(const QString& pattern)
{
    QStringList patterns;
    for (const QString& part : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = part.trimmed();
        // "*.*" means every file; on Linux it would skip names without a dot.
        if (trimmed == QLatin1String("*.*"))
            patterns.append(QStringLiteral("*"));
        else if (!trimmed.isEmpty())
            patterns.append(trimmed);
    }
    if (patterns.isEmpty())
        patterns.append(QStringLiteral("*"));
    return patterns;
}

// The remembered folder may have been removed since, so it is checked again on each call before
// falling back to the music folder and then home.
QString startFolder(const QString& lastFolder)
{
    if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir())
        return lastFolder;
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (!music.isEmpty() && QFileInfo(music).isDir())
        return music;
    return QDir::homePath();
}

} // namespace

// "MP3 File(*.mp3)|*.mp3;*.wav|All|*.*" becomes "MP3 File (*.mp3 *.wav)" and "All (*)"; a
// filterIndex of 2 selects the second.
OpenFilters openFilters(const QString& pairedFilter, int filterIndex)
{
    OpenFilters filters;
    const QStringList parts = pairedFilter.split(QLatin1Char('|'));
    // A label left without a pattern at the end is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = qtPatterns(parts[i + 1]).join(QLatin1Char(' '));
        QString label = labelWithoutPattern(parts[i]);
        if (label.isEmpty())
            label = patterns;
        filters.nameFilters.append(QStringLiteral("%1 (%2)").arg(label, patterns));
    }
    const bool inRange = filterIndex >= 1 && filterIndex <= filters.nameFilters.size();
    // value() returns an empty string when there are no pairs at all, where indexing would be out
    // of bounds.
    filters.selected = filters.nameFilters.value(inRange ? filterIndex - 1 : 0);
    return filters;
}

std::optional<QString> QtFileDialog::showOpen(const QString& pairedFilter, int filterIndex, QWidget* parent)
{
    const OpenFilters filters = openFilters(pairedFilter, filterIndex);
    QFileDialog dialog(parent, QObject::tr("Open"), startFolder(lastFolder_));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters.nameFilters);
    // The selected text must equal one of the entries just set, so it is taken from the same list.
    dialog.selectNameFilter(filters.selected);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    const QFileInfo file(chosen.first());
    // Reached only after a file was chosen; cancelling leaves the remembered folder as it was.
    lastFolder_ = file.absolutePath();
    return file.absoluteFilePath();
}

} // namespace vellori
