// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reminder settings window: a time of day and an event text, armed in time1 and Event1.

#include "time/SelectorValue.h"
#include "windows/LinkedForm.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace vellori {

class Label;

class Remind final : public LinkedForm {
    Q_OBJECT
public:
    explicit Remind(Forms& forms);
    ~Remind() override;

    // Controls of a loaded window; referring to one loads the window hidden.
    QComboBox& Combo4();
    QComboBox& Combo5();
    QComboBox& Combo6();
    QComboBox& Combo7();
    QLineEdit& time1();
    QLineEdit& Event1();
    QPushButton& Command1();
    QPushButton& Command2();
    Label& Label10();
    QTimer& Timer1();

    // The handlers, also called by tests.
    void Command1_Click();
    void Command2_Click();
    void Timer1_Timer();

    // The selectors back at their placeholders, as after the reminder has fired.
    void resetSelectors();
    // As it was left before the program ended: accepted, the window hidden.
    void restore(const TimeOfDaySelection& selection, const QString& eventText);

protected:
    FormDesign design() const override;
    void createOwnControls(FormWindow& window) override;
    void forgetOwnControls() override;
    void Form_Load() override;
    void Form_Unload() override;

private:
    struct Controls;
    Controls& controls();

    std::unique_ptr<Controls> ui_;
};

} // namespace vellori
