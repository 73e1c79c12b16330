#include "windows/LinkedForm.h"

#include "app/PlatformError.h"
#include "windows/Forms.h"

namespace vellori {

LinkedForm::LinkedForm(Forms& forms, const QString& name) : Form(forms.runtime(), name), forms_(forms) {}
LinkedForm::~LinkedForm() = default;

void LinkedForm::createControls(FormWindow& window)
{
    auto* agent = new AgentControl(services().agentServer, name(), &window);
    link_ = std::make_unique<CharacterLink>(*agent);
    createOwnControls(window);
}

void LinkedForm::forgetControls()
{
    forgetOwnControls();
    link_.reset();
}

CharacterLink& LinkedForm::link()
{
    window();
    return *link_;
}

} // namespace vellori
