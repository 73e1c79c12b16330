#pragma once
// Base of the windows whose controls are few: it keeps the window's character link.

#include <memory>

#include "app/Form.h"
#include "character/CharacterLink.h"

namespace vellori {

class Forms;

class LinkedForm : public Form {
    Q_OBJECT
public:
    LinkedForm(Forms& forms, const QString& name);
    ~LinkedForm() override;

protected:
    void createControls(FormWindow& window) override;
    void forgetControls() override;
    // Controls beyond the character link.
    virtual void createOwnControls(FormWindow& window) = 0;
    virtual void forgetOwnControls() = 0;

    CharacterLink& link();
    Forms& forms() { return forms_; }

private:
    Forms& forms_;
    std::unique_ptr<CharacterLink> link_;
};

} // namespace vellori
