// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file-open dialog that windows ask for a file to use; the real one is Qt's modal
// file dialog, tests answer in its place.

#include <optional>
#include <QString>
#include <QStringList>

class QWidget;

namespace vellori {

// Filters given as "Label|pattern|Label|pattern..." (patterns separated by ";"), as Qt
// takes them: one "Label (patterns)" entry per pair, and the one to show first.
struct OpenFilters {
    QStringList nameFilters;
    QString selected;
};
// `filterIndex` counts pairs from 1; one out of range picks the first pair.
OpenFilters openFilters(const QString& pairedFilter, int filterIndex);

class FileDialog {
public:
    virtual ~FileDialog() = default;
    // Shows the modal file-open dialog over `parent` and returns once the user closes it:
    // the full path of the chosen file, or nothing when the dialog was cancelled.
    virtual std::optional<QString> showOpen(const QString& pairedFilter, int filterIndex, QWidget* parent) = 0;
};

class QtFileDialog final : public FileDialog {
public:
    std::optional<QString> showOpen(const QString& pairedFilter, int filterIndex, QWidget* parent) override;

private:
    // The next dialog opens where the user last found a file.
    QString lastFolder_;
};

} // namespace vellori
