// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The character test window: Merlin reads out whatever the user types.

#include "windows/LinkedForm.h"

class QPlainTextEdit;
class QPushButton;

namespace vellori {

class Agnt_test final : public LinkedForm {
    Q_OBJECT
public:
    explicit Agnt_test(Forms& forms);

    // Controls of a loaded window; referring to one loads the window hidden.
    QPlainTextEdit& Text1();
    QPushButton& Command1();

    void Command1_Click();

protected:
    FormDesign design() const override;
    void createOwnControls(FormWindow& window) override;
    void forgetOwnControls() override;
    void Form_Load() override;
    void Form_Unload() override;

private:
    QPlainTextEdit* text1_ = nullptr;
    QPushButton* command1_ = nullptr;
};

} // namespace vellori
