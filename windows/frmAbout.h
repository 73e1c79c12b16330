#pragma once
// The About window: title, version and description. It has no character link.

#include "app/Form.h"

class QPushButton;

namespace vellori {

class Forms;
class Label;

class frmAbout final : public Form {
    Q_OBJECT
public:
    explicit frmAbout(Forms& forms);

    Label& lblTitle();
    Label& lblVersion();
    QPushButton& cmdOK();

protected:
    FormDesign design() const override;
    void createControls(FormWindow& window) override;
    void forgetControls() override;
    void Form_Load() override;

private:
    Label* lblTitle_ = nullptr;
    Label* lblVersion_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
};

} // namespace vellori
