#include "windows/Agnt_test.h"

#include "windows/Forms.h"
#include "windows/Main_alrm.h"

namespace vellori {

Agnt_test::Agnt_test(Forms& forms) : LinkedForm(forms, QStringLiteral("Agnt_test")) {}

FormDesign Agnt_test::design() const
{
    return FormDesign{QStringLiteral("Test Merlin"), 4680, 3195, 0x80000009,
                      FormDesign::Frame::TitleBarWithCloseBox, true};
}

void Agnt_test::createOwnControls(FormWindow&) {}
void Agnt_test::forgetOwnControls() {}

void Agnt_test::Form_Load()
{
    link().attach(placements::Agnt_test);
}

void Agnt_test::Form_Unload()
{
    link().release();
    forms().mainAlrm().show();
    forms().mainAlrm().setFocus();
}

} // namespace vellori
