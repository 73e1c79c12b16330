// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/TimeOfDaySelectors.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStringList>

#include "app/Design.h"
#include "app/Label.h"

namespace vellori {

namespace {

const FontDesign colonFont{QStringLiteral("Arial Black"), 8.25, true, false};

// "1" to "12", or "00" to "59".
QStringList numbers(int first, int last, int width)
{
    QStringList items;
    for (int value = first; value <= last; ++value)
        items << QString::number(value).rightJustified(width, u'0');
    return items;
}

// No inline completion: typing "5" into a minute must not become "50".
QComboBox* makeSelector(QWidget& parent, const TimeOfDaySelectors::Selector& selector, const QStringList& items)
{
    QComboBox* box = makeEditableCombo(parent, {selector.name, selector.placeholder, items, selector.place});
    box->setCompleter(nullptr);
    // A placeholder such as "Minute(s)" shows whole: the substitute face runs wider.
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = true;
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    constexpr int editMargins = 2 * 2 + 1;  // the field's own side margins and the cursor
    box->setFont(fontFitting(box->font(), selector.placeholder, field.size() - QSize(editMargins, 0)));
    box->lineEdit()->setCursorPosition(0);
    return box;
}

void makeColon(QWidget& parent, const TimeOfDaySelectors::Colon& colon)
{
    makeLabel(parent, {.name = colon.name, .caption = ":", .place = colon.place, .back = 0x80000009,
                       .font = colonFont, .alignment = Qt::AlignHCenter | Qt::AlignVCenter});
}

// The fields are narrow: the text is shown from its start.
void showText(QComboBox& selector, const QString& text)
{
    selector.setEditText(text);
    selector.lineEdit()->setCursorPosition(0);
}

} // namespace

TimeOfDaySelectors::TimeOfDaySelectors(QWidget& parent, const Design& design) : design_(design)
{
    hour_ = makeSelector(parent, design.hour, numbers(1, 12, 1));
    makeColon(parent, design.afterHour);
    minute_ = makeSelector(parent, design.minute, numbers(0, 59, 2));
    makeColon(parent, design.afterMinute);
    second_ = makeSelector(parent, design.second, numbers(0, 59, 2));
    meridiem_ = makeSelector(parent, design.meridiem, {QStringLiteral("AM"), QStringLiteral("PM")});
}

std::optional<TimeOfDaySelection> TimeOfDaySelectors::selection() const
{
    return normaliseSelection(hour_->currentText(), minute_->currentText(), second_->currentText(),
                              meridiem_->currentText());
}

void TimeOfDaySelectors::show(const TimeOfDaySelection& selection)
{
    showText(*hour_, selection.hour);
    showText(*minute_, selection.minute);
    showText(*second_, selection.second);
    showText(*meridiem_, selection.meridiem);
}

void TimeOfDaySelectors::reset()
{
    showText(*hour_, design_.hour.placeholder);
    showText(*minute_, design_.minute.placeholder);
    showText(*second_, design_.second.placeholder);
    showText(*meridiem_, design_.meridiem.placeholder);
}

void TimeOfDaySelectors::focus()
{
    hour_->setFocus();
    // Selected, so that what the user types next replaces the placeholder.
    hour_->lineEdit()->selectAll();
}

} // namespace vellori
