#pragma once
// The alarm settings window. FIXME: layout and handlers land with the alarm settings work.

#include "windows/LinkedForm.h"

class QLineEdit;
class QPushButton;

namespace vellori {

class Alarm final : public LinkedForm {
    Q_OBJECT
public:
    explicit Alarm(Forms& forms);

    QPushButton& Command1();
    QPushButton& Command2();
    QPushButton& Command3();
    QLineEdit& Alrm_tm();

protected:
    FormDesign design() const override;
    void createOwnControls(FormWindow& window) override;
    void forgetOwnControls() override;
    void Form_Load() override;
    void Form_Unload() override;

private:
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
    QPushButton* command3_ = nullptr;
    QLineEdit* alrmTm_ = nullptr;
};

} // namespace vellori
