// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The time-of-day row of the alarm and reminder windows: hour, minute, second and AM/PM
// selectors with the colons between them, read together as one normalised selection.

#include <optional>
#include <QString>

#include "app/Design.h"
#include "time/SelectorValue.h"

class QComboBox;
class QWidget;

namespace vellori {

class TimeOfDaySelectors {
public:
    struct Selector {
        QString name;
        QString placeholder;  // shown at the start and after a reset; may lie outside the list
        Twips place;
    };
    struct Colon {
        QString name;
        Twips place;
    };
    // In the row's order, left to right.
    struct Design {
        Selector hour;
        Colon afterHour;
        Selector minute;
        Colon afterMinute;
        Selector second;
        Selector meridiem;
    };

    // Made in the row's order, each behind those made before it, like the window's other controls.
    TimeOfDaySelectors(QWidget& parent, const Design& design);

    QComboBox& hour() const { return *hour_; }
    QComboBox& minute() const { return *minute_; }
    QComboBox& second() const { return *second_; }
    QComboBox& meridiem() const { return *meridiem_; }

    // What the four hold, normalised; nothing when any of them names no valid value.
    std::optional<TimeOfDaySelection> selection() const;
    // Shows a selection in the lists' own form.
    void show(const TimeOfDaySelection& selection);
    // Every selector back at its placeholder.
    void reset();
    // The hour takes the focus: a refused choice is corrected from the left.
    void focus();

private:
    Design design_;
    QComboBox* hour_ = nullptr;
    QComboBox* minute_ = nullptr;
    QComboBox* second_ = nullptr;
    QComboBox* meridiem_ = nullptr;
};

} // namespace vellori
