#include "windows/Alarm.h"

#include <QLineEdit>
#include <QPushButton>

#include "app/Design.h"

namespace vellori {

Alarm::Alarm(Forms& forms) : LinkedForm(forms, QStringLiteral("Alarm")) {}

FormDesign Alarm::design() const
{
    return FormDesign{QString(), 4680, 3195, 0x80000009, FormDesign::Frame::NoTitleBar, true};
}

void Alarm::createOwnControls(FormWindow& window)
{
    QWidget& client = window.client();
    command1_ = makeButton(client, {"Command1", "&Set Alarm", {600, 2160, 1095, 255}, 0x00FFC0C0});
    command3_ = makeButton(client, {"Command3", "&Reset Counters", {600, 2520, 1455, 255}, 0x00FFC0C0, {}, false});
    command2_ = makeButton(client, {"Command2", "&Accept Settings", {600, 2880, 1695, 255}, 0x00FFC0C0, {}, false});
    alrmTm_ = new QLineEdit(&client);
    alrmTm_->setObjectName(QStringLiteral("Alrm_tm"));
    alrmTm_->setGeometry(Twips{1920, 2160, 2655, 285}.toPixels());
    alrmTm_->setEnabled(false);
}

void Alarm::forgetOwnControls()
{
    command1_ = command2_ = command3_ = nullptr;
    alrmTm_ = nullptr;
}

QPushButton& Alarm::Command1() { window(); return *command1_; }
QPushButton& Alarm::Command2() { window(); return *command2_; }
QPushButton& Alarm::Command3() { window(); return *command3_; }
QLineEdit& Alarm::Alrm_tm() { window(); return *alrmTm_; }

void Alarm::Form_Load()
{
    link().attach(placements::Alarm);
}

void Alarm::Form_Unload()
{
    link().release();
}

} // namespace vellori
