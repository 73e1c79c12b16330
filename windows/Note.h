// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The author's note: two fixed texts that Merlin reads out on request.

#include "windows/LinkedForm.h"

class QPlainTextEdit;
class QPushButton;

namespace vellori {

class Note final : public LinkedForm {
    Q_OBJECT
public:
    explicit Note(Forms& forms);

    // Controls of a loaded window; referring to one loads the window hidden.
    QPlainTextEdit& Text1();
    QPlainTextEdit& Text2();
    QPushButton& Command1();
    QPushButton& Command2();

    void Command1_Click();
    void Command2_Click();

protected:
    FormDesign design() const override;
    void createOwnControls(FormWindow& window) override;
    void forgetOwnControls() override;
    void Form_Load() override;
    void Form_Unload() override;

private:
    QPlainTextEdit* text1_ = nullptr;
    QPlainTextEdit* text2_ = nullptr;
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
};

} // namespace vellori
