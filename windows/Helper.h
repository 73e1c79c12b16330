// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help notice: Merlin speaks it, and it closes itself after 15 s or on a click.

#include "windows/LinkedForm.h"

class QTimer;

namespace vellori {

class Label;

class Helper final : public LinkedForm {
    Q_OBJECT
public:
    explicit Helper(Forms& forms);

    QTimer& Timer1();
    void Timer1_Timer();
    void Label1_Click();

protected:
    FormDesign design() const override;
    void createOwnControls(FormWindow& window) override;
    void forgetOwnControls() override;
    void Form_Load() override;
    void Form_Unload() override;

private:
    void close();

    QTimer* timer1_ = nullptr;
};

} // namespace vellori
