/*
 * Builds editable selectors that leave typed text as it is, and makes the number lists they offer.
 */
#include "windows/SelectorBox.h"

#include <QComboBox>
#include <QLineEdit>

namespace vellori {

QComboBox* makeSelector(QWidget& parent, const ComboDesign& design)
{
    QComboBox* selector = makeEditableCombo(parent, design);
    selector->setCompleter(nullptr);
    selector->lineEdit()->setCursorPosition(0);
    return selector;
}

void showSelectorText(QComboBox& selector, const QString& text)
{
    selector.setEditText(text);
    selector.lineEdit()->setCursorPosition(0);
}

QStringList selectorNumbers(int first, int last, int width)
{
    QStringList items;
    // The width is a minimum: 5 at width 2 gives "05", 12 at width 1 stays "12".
    for (int value = first; value <= last; ++value)
        items << QString::number(value).rightJustified(width, u'0');
    return items;
}

} // namespace vellori
