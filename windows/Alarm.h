// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The alarm settings window: four selectors joined into the one armed alarm in Alrm_tm.

#include "time/SelectorValue.h"
#include "windows/LinkedForm.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace vellori {

class Label;

class Alarm final : public LinkedForm {
    Q_OBJECT
public:
    explicit Alarm(Forms& forms);
    ~Alarm() override;

    // Controls of a loaded window; referring to one loads the window hidden.
    QComboBox& Combo1();
    QComboBox& Combo2();
    QComboBox& Combo3();
    QComboBox& Combo4();
    QPushButton& Command1();
    QPushButton& Command2();
    QPushButton& Command3();
    QPushButton& Command4();
    QLineEdit& Alrm_tm();
    Label& Label5();
    QTimer& Timer1();

    // The handlers, also called by tests.
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Timer1_Timer();

    // After the alarm has rung: nothing armed, the selectors back at their placeholders.
    void disarm();
    // As it was left before the program ended: set and accepted, the window hidden.
    void restore(const TimeOfDaySelection& selection);

protected:
    FormDesign design() const override;
    void createOwnControls(FormWindow& window) override;
    void forgetOwnControls() override;
    void Form_Load() override;
    void Form_Unload() override;

private:
    // Exactly one button group is offered at a time.
    enum class Offer { SetAlarm, AcceptOrReset };

    struct Controls;

    void offer(Offer buttons);
    Controls& controls();

    std::unique_ptr<Controls> ui_;
};

} // namespace vellori
