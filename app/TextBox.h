// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Multi-line text boxes with a vertical scroll bar, editable or read-only, built from their
// design values, and the text as the user typed it.

#include <optional>
#include <QString>

#include "app/Design.h"

class QPlainTextEdit;
class QWidget;

namespace vellori {

struct TextBoxDesign {
    QString name;
    QString text;  // line breaks may be CRLF as stored
    Twips place;
    std::optional<quint32> back;
    std::optional<quint32> fore;
    std::optional<FontDesign> font;
    bool readOnly = false;  // read-only text can still be scrolled and selected
};
QPlainTextEdit* makeTextBox(QWidget& parent, const TextBoxDesign& design);

// Exactly what the box holds: line breaks as "\n", every blank kept (no-break spaces too).
QString typedText(const QPlainTextEdit& box);

} // namespace vellori
