// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Base of every window with a character: it keeps the window's character link, opened as
// the window loads and closed as it unloads, dropping the window's requests.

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

    // The window's own attachment to the character, for the watch and the keeper that speak
    // through it; like any control of the window, referring to it loads the window.
    CharacterLink& characterLink()
    {
        window();
        return link_;
    }

protected:
    void createControls(FormWindow& window) override;
    void forgetControls() override;
    // Controls beyond the character link.
    virtual void createOwnControls(FormWindow& window) = 0;
    virtual void forgetOwnControls() = 0;

    // The handlers run in the loaded window, whose link is open.
    CharacterLink& link() { return link_; }
    Forms& forms() { return forms_; }

private:
    Forms& forms_;
    CharacterLink link_;
};

} // namespace vellori
