#pragma once
// The editable time selectors of the alarm and reminder windows: a list to pick from and
// a field that takes what the user types, exactly as typed.

#include <QStringList>

#include "app/Design.h"

class QComboBox;

namespace vellori {

// No inline completion: typing "5" into a minute must not become "50".
QComboBox* makeSelector(QWidget& parent, const ComboDesign& design);

// Sets the text and shows it from its start; the fields are narrow.
void showSelectorText(QComboBox& selector, const QString& text);

// "1" to "12", or "00" to "59".
QStringList selectorNumbers(int first, int last, int width);

} // namespace vellori
