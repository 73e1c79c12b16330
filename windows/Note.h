#pragma once
// The author's note. FIXME: the note texts and the read button land with their own work.

#include "windows/LinkedForm.h"

namespace vellori {

class Note final : public LinkedForm {
    Q_OBJECT
public:
    explicit Note(Forms& forms);

protected:
    FormDesign design() const override;
    void createOwnControls(FormWindow& window) override;
    void forgetOwnControls() override;
    void Form_Load() override;
    void Form_Unload() override;
};

} // namespace vellori
