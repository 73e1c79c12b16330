// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Base of every window with a character: it owns the window's Agent control and character
// link, and closes the control as the window unloads, dropping the window's requests.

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

    // A later start of the program: this window comes to the front and Merlin says that he
    // is already here.
    void comeForward();

    // The window's own attachment to the character.
    CharacterLink& characterLink() { return link(); }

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
    AgentControl* agent_ = nullptr;  // owned by the window
    std::unique_ptr<CharacterLink> link_;
};

} // namespace vellori
