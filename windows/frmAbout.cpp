#include "windows/frmAbout.h"

#include <QFrame>
#include <QPushButton>

#include "app/Design.h"
#include "app/Label.h"
#include "windows/CharacterPicture.h"
#include "windows/Forms.h"

namespace vellori {

frmAbout::frmAbout(Forms& forms) : Form(forms.runtime(), QStringLiteral("frmAbout")) {}

FormDesign frmAbout::design() const
{
    return FormDesign{QStringLiteral("About MyApp"), 5010, 3555, 0x00FFFFFF, FormDesign::Frame::Dialog, false};
}

void frmAbout::createControls(FormWindow& window)
{
    QWidget& client = window.client();
    Label* picture = makeLabel(client, {.name = "Image1", .place = {120, 120, 945, 1035}});
    picture->setScaledContents(true);
    picture->setPixmap(characterPicture(QSize(63, 69), window.devicePixelRatioF()));
    lblTitle_ = makeLabel(client, {.name = "lblTitle", .caption = "Application Title", .place = {1050, 120, 3885, 360},
                                   .back = 0x00FFFFFF, .fore = 0x00FF0000, .font = FontDesign{"Lucida Sans", 12, true, true}});
    makeLabel(client, {.name = "Label1", .caption = "For Windows 9x, NT, 2000 and XP", .place = {1200, 480, 3135, 255},
                       .back = 0x80000009, .font = FontDesign{"Arial", 8.25}});
    lblVersion_ = makeLabel(client, {.name = "lblVersion", .caption = "Version", .place = {1050, 780, 3885, 225},
                                     .back = 0x00FFFFFF, .fore = 0x00800000, .font = FontDesign{"Lucida Sans", 9, true, true}});
    makeLabel(client, {.name = "lblDescription",
                       .caption = "Vellori has been programmed to help you keep track of your schedules, remind you of your "
                                  "appointments and allows you to set alarms. A Character Interface helps you manage things easily.",
                       .place = {1050, 1125, 3885, 1170}, .back = 0x00C00000, .fore = 0x00C0FFFF,
                       .font = FontDesign{"Lucida Sans", 8.25, false, true}, .alignment = Qt::AlignCenter, .border = true});
    // Two lines of different colours make one two-tone separator.
    for (const auto& [y, color, width] : {std::tuple{2445, 0x00808080u, 1}, std::tuple{2460, 0x00FFFFFFu, 2}}) {
        auto* line = new QFrame(&client);
        line->setObjectName(QStringLiteral("Line1"));
        line->setGeometry(twipsToPixels(90), twipsToPixels(y), twipsToPixels(5654 - 90), width);
        setBackColor(*line, color);
    }
    cmdOK_ = makeButton(client, {"cmdOK", "OK", {3720, 2625, 1260, 345}});
    QPushButton* sysInfo = makeButton(client, {"cmdSysInfo", "&System Info...", {3720, 3075, 1245, 345}});
    sysInfo->setEnabled(false);  // FIXME: starting the system information tool lands with its own work
    window.setDefaultButton(cmdOK_);
    window.setCancelButton(cmdOK_);
    cmdOK_->setFocus();
    on(cmdOK_, &QPushButton::clicked, [this] { unload(); });
}

void frmAbout::forgetControls()
{
    lblTitle_ = lblVersion_ = nullptr;
    cmdOK_ = nullptr;
}

Label& frmAbout::lblTitle() { window(); return *lblTitle_; }
Label& frmAbout::lblVersion() { window(); return *lblVersion_; }
QPushButton& frmAbout::cmdOK() { window(); return *cmdOK_; }

void frmAbout::Form_Load()
{
    window().setWindowTitle(QStringLiteral("About ") + applicationTitle);
    lblVersion().setCaption(QStringLiteral("Version %1.%2.%3").arg(versionMajor).arg(versionMinor).arg(versionRevision));
    lblTitle().setCaption(applicationTitle);
}

} // namespace vellori
