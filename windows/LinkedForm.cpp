// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/LinkedForm.h"

#include "windows/Forms.h"
#include "windows/Merlin.h"

namespace vellori {

LinkedForm::LinkedForm(Forms& forms, const QString& name)
    : Form(forms.runtime(), name)
    , forms_(forms)
    , link_(services().agentServer, merlin)
{
}

LinkedForm::~LinkedForm() = default;

void LinkedForm::createControls(FormWindow& window)
{
    link_.open(name());
    createOwnControls(window);
}

void LinkedForm::forgetControls()
{
    // Requests still queued for this window are dropped now, not when the widgets go.
    link_.close();
    forgetOwnControls();
}

void LinkedForm::comeForward()
{
    setFocus();
    link_.speak(QStringLiteral("I am already here!"));
}

} // namespace vellori
