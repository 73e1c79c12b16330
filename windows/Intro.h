// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The splash: Merlin announces the program while a progress label turns red, then green,
// and 5.25 s after start the splash hands over to Main.

#include <memory>

#include "windows/LinkedForm.h"

class QTimer;

namespace vellori {

class Label;

class Intro final : public LinkedForm {
    Q_OBJECT
public:
    explicit Intro(Forms& forms);
    ~Intro() override;

    Label& Label8();
    QTimer& Timer1();
    QTimer& Timer2();
    QTimer& Timer3();

    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();

protected:
    FormDesign design() const override;
    void createOwnControls(FormWindow& window) override;
    void forgetOwnControls() override;
    void Form_Load() override;

private:
    struct Controls;
    std::unique_ptr<Controls> ui_;
};

} // namespace vellori
