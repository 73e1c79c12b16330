#pragma once
// The media centre. FIXME: the player, the file dialog and their handlers land with the media work.

#include "windows/LinkedForm.h"

namespace vellori {

class Media final : public LinkedForm {
    Q_OBJECT
public:
    explicit Media(Forms& forms);

protected:
    FormDesign design() const override;
    void createOwnControls(FormWindow& window) override;
    void forgetOwnControls() override;
    void Form_Load() override;
    void Form_Unload() override;
};

} // namespace vellori
