#include "windows/Remind.h"

#include <QLineEdit>

#include "app/Design.h"
#include "windows/Forms.h"
#include "windows/Main_alrm.h"

namespace vellori {

Remind::Remind(Forms& forms) : LinkedForm(forms, QStringLiteral("Remind")) {}

FormDesign Remind::design() const
{
    return FormDesign{QStringLiteral("Reminder Settings"), 4560, 2880, 0x80000009,
                      FormDesign::Frame::TitleBarWithCloseBox, true};
}

void Remind::createOwnControls(FormWindow& window)
{
    QWidget& client = window.client();
    time1_ = new QLineEdit(&client);
    time1_->setObjectName(QStringLiteral("time1"));
    time1_->hide();
    event1_ = new QLineEdit(&client);
    event1_->setObjectName(QStringLiteral("Event1"));
    event1_->setGeometry(Twips{480, 1680, 3975, 285}.toPixels());
}

void Remind::forgetOwnControls()
{
    time1_ = event1_ = nullptr;
}

QLineEdit& Remind::time1() { window(); return *time1_; }
QLineEdit& Remind::Event1() { window(); return *event1_; }

void Remind::Form_Load()
{
    link().attach(placements::Remind);
}

void Remind::Form_Unload()
{
    hide();
    forms().mainAlrm().show();
    forms().mainAlrm().setFocus();
}

} // namespace vellori
