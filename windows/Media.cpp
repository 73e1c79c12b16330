#include "windows/Media.h"

#include "windows/Forms.h"
#include "windows/Main_alrm.h"

namespace vellori {

Media::Media(Forms& forms) : LinkedForm(forms, QStringLiteral("Media")) {}

FormDesign Media::design() const
{
    return FormDesign{QStringLiteral("Media Center"), 4935, 3555, 0x8000000E,
                      FormDesign::Frame::TitleBarWithCloseBox, true};
}

void Media::createOwnControls(FormWindow&) {}
void Media::forgetOwnControls() {}

void Media::Form_Load()
{
    link().attach(placements::Media);
    link().speak(QStringLiteral("Time for some music,right?"));
    link().speak(QStringLiteral("Please click on the 'Open Media File' button to select a song or media application!"));
}

void Media::Form_Unload()
{
    forms().mainAlrm().setVisible(true);
    forms().mainAlrm().show();
}

} // namespace vellori
