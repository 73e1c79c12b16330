// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/TimeOfDaySelectors.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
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

// The field's room for text, inside the selector's frame and beside its arrow.
QSize fieldRoom(const QComboBox& box)
{
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.editable = true;
    const QRect field = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
    constexpr int editMargins = 2 * 2 + 1;  // the field's own side margins and the cursor
    return field.size() - QSize(editMargins, 0);
}

// Keeps a selector's text whole in its narrow field, whatever font the desktop gives it:
// every value shows at one size, the largest at which the widest of them fits, and a
// placeholder wider than that ("Minute(s)") is made smaller on its own. Recomputed when the
// font or the style changes, so a desktop setting made at any time is followed.
class SelectorFit final : public QObject {
public:
    SelectorFit(QComboBox& box, QString placeholder) : QObject(&box), box_(box), placeholder_(std::move(placeholder))
    {
        box.installEventFilter(this);
        QObject::connect(&box, &QComboBox::editTextChanged, this, [this] { apply(); });
        apply();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Resize:
            apply();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void apply()
    {
        // The selector's own font stays the desktop's; only its field's is fitted.
        const QFont font = box_.font();
        const QSize room = fieldRoom(box_);
        const QFontMetrics metrics(font);
        QString widest;
        for (int index = 0; index < box_.count(); ++index)
            if (metrics.horizontalAdvance(box_.itemText(index)) > metrics.horizontalAdvance(widest))
                widest = box_.itemText(index);
        const QFont values = fontFitting(font, widest, room);
        const QString shown = box_.currentText();
        const QFont fitted = shown == placeholder_ ? fontFitting(values, shown, room) : values;
        if (box_.lineEdit()->font() != fitted)
            box_.lineEdit()->setFont(fitted);
    }

    QComboBox& box_;
    QString placeholder_;
};

// No inline completion: typing "5" into a minute must not become "50".
QComboBox* makeSelector(QWidget& parent, const TimeOfDaySelectors::Selector& selector, const QStringList& items)
{
    QComboBox* box = makeEditableCombo(parent, {selector.name, selector.placeholder, items, selector.place});
    box->setCompleter(nullptr);
    new SelectorFit(*box, selector.placeholder);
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
