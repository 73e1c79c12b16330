// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/LinkedForm.h"

#include "windows/Forms.h"
#include "windows/Merlin.h"

namespace vellori {

LinkedForm::LinkedForm(Forms& forms, const QString& name) : Form(forms.runtime(), name), forms_(forms) {}
LinkedForm::~LinkedForm() = default;

void LinkedForm::createControls(FormWindow& window)
{
    agent_ = new AgentControl(services().agentServer, name(), &window);
    link_ = std::make_unique<CharacterLink>(*agent_, merlin);
    createOwnControls(window);
}

void LinkedForm::forgetControls()
{
    // Requests still queued for this window are dropped now, not when the widgets go.
    agent_->close();
    forgetOwnControls();
    link_.reset();
    agent_ = nullptr;
}

void LinkedForm::comeForward()
{
    setFocus();
    link().speak(QStringLiteral("I am already here!"));
}

CharacterLink& LinkedForm::link()
{
    window();
    return *link_;
}

} // namespace vellori
