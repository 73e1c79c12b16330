#pragma once
// The reminder settings window. FIXME: layout and handlers land with the reminder work.

#include "windows/LinkedForm.h"

class QLineEdit;

namespace vellori {

class Remind final : public LinkedForm {
    Q_OBJECT
public:
    explicit Remind(Forms& forms);

    QLineEdit& time1();
    QLineEdit& Event1();

protected:
    FormDesign design() const override;
    void createOwnControls(FormWindow& window) override;
    void forgetOwnControls() override;
    void Form_Load() override;
    void Form_Unload() override;

private:
    QLineEdit* time1_ = nullptr;
    QLineEdit* event1_ = nullptr;
};

} // namespace vellori
