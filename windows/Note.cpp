#include "windows/Note.h"

#include "windows/Forms.h"
#include "windows/Main_alrm.h"

namespace vellori {

Note::Note(Forms& forms) : LinkedForm(forms, QStringLiteral("Note")) {}

FormDesign Note::design() const
{
    return FormDesign{QString(), 4680, 3195, 0x8000000E, FormDesign::Frame::NoTitleBar, true};
}

void Note::createOwnControls(FormWindow&) {}
void Note::forgetOwnControls() {}

void Note::Form_Load()
{
    link().attach(placements::Note);
}

void Note::Form_Unload()
{
    forms().mainAlrm().show();
    forms().mainAlrm().setFocus();
}

} // namespace vellori
