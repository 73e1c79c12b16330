#pragma once
// The character test window. FIXME: the text field and the test land with their own work.

#include "windows/LinkedForm.h"

namespace vellori {

class Agnt_test final : public LinkedForm {
    Q_OBJECT
public:
    explicit Agnt_test(Forms& forms);

protected:
    FormDesign design() const override;
    void createOwnControls(FormWindow& window) override;
    void forgetOwnControls() override;
    void Form_Load() override;
    void Form_Unload() override;
};

} // namespace vellori
