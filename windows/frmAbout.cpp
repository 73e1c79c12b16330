// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/frmAbout.h"

#include <QFrame>
#include <QPushButton>

#include "app/Design.h"
#include "app/Label.h"
#include "app/MessageBoxes.h"
#include "app/ProgramLauncher.h"
#include "app/SystemInformationRegistry.h"
#include "windows/CharacterPicture.h"
#include "windows/Forms.h"

namespace vellori {

namespace {

// Builds the About window and finds a system-information program to start from it. The controls
// are created with fixed captions, and Form_Load then puts the real application name and version
// over them. The accessors call window() before they use a control pointer, and forgetControls
// clears those pointers again. The System Info button tries a registry value naming a program,
// then a registry value naming a folder, and ends in one message box if neither leads to a launch.
const QString unavailable = QStringLiteral("System Information Is Unavailable At This Time");

// Mixes units: x1 and y are in twips and go through twipsToPixels, while widthPixels is used as it
// stands.
struct SeparatorLine {
    int index;
    int x1, y;
    quint32 color;
    int widthPixels;
};

} // namespace

// The base is built before forms_ is set, so the runtime is taken from the parameter. Only a
// reference is kept, so the Forms object must outlive this window.
frmAbout::frmAbout(Forms& forms) : Form(forms.runtime(), QStringLiteral("frmAbout")), forms_(forms) {}

FormDesign frmAbout::design() const
{
    return FormDesign{QStringLiteral("About MyApp"), 5010, 3555, 0x00FFFFFF, FormDesign::Frame::Dialog, false};
}

void frmAbout::createControls(FormWindow& window)
{
    QWidget& client = window.client();
    Label* picture = makeLabel(client, {.name = "Image1", .place = {120, 120, 945, 1035}});
    picture->setScaledContents(true);
    // The size is the label's own in pixels at 15 twips each: 945 / 15 = 63 and 1035 / 15 = 69.
    // Change both together.
    picture->setPixmap(characterPicture(forms_.characterFiles(), QSize(63, 69), window.devicePixelRatioF()));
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
    // Two lines of different colours make one two-tone separator; both run past the right edge.
    for (const SeparatorLine& row : {SeparatorLine{1, 90, 2445, 0x00808080u, 1}, SeparatorLine{0, 105, 2460, 0x00FFFFFFu, 2}}) {
        // The client area is the parent and so deletes the frame; no pointer is kept here.
        auto* line = new QFrame(&client);
        line->setObjectName(QStringLiteral("Line1"));
        // Both frames are named Line1, so only this property tells them apart.
        line->setProperty("index", row.index);
        // Subtracting x1 makes both lines end at 5654 twips: 90 + 5564 and 105 + 5549. Their tops
        // lie 15 twips, one pixel, apart, so the second begins right under the one-pixel first.
        line->setGeometry(twipsToPixels(row.x1), twipsToPixels(row.y), twipsToPixels(5654 - row.x1), row.widthPixels);
        setBackColor(*line, row.color);
    }
    // The warning against unauthorised copying, below the separator.
    makeLabel(client, {.name = "Text1",
                       .caption = "Warning: Vellori and its character art are protected by copyright. You may pass the "
                                  "program on freely, whole and unchanged; any other copying is not authorised.",
                       .place = {120, 2625, 3480, 795}, .back = 0x00FFFFFF, .fore = 0x00808080,
                       .font = FontDesign{"Arial", 6.75}});
    cmdOK_ = makeButton(client, {"cmdOK", "OK", {3720, 2625, 1260, 345}});
    cmdSysInfo_ = makeButton(client, {"cmdSysInfo", "&System Info...", {3720, 3075, 1245, 345}});
    window.setDefaultButton(cmdOK_);
    // The same button is default and cancel, so Enter and Esc both close the window.
    window.setCancelButton(cmdOK_);
    QWidget::setTabOrder(cmdOK_, cmdSysInfo_);
    cmdOK_->setFocus();
    on(cmdOK_, &QPushButton::clicked, [this] { cmdOK_Click(); });
    on(cmdSysInfo_, &QPushButton::clicked, [this] { cmdSysInfo_Click(); });
}

void frmAbout::forgetControls()
{
    // Nothing is deleted here; the pointers are only dropped so that none outlives its control.
    lblTitle_ = lblVersion_ = nullptr;
    cmdOK_ = cmdSysInfo_ = nullptr;
}

// In all four accessors window() must come first: the pointer stays null until createControls has
// run.
Label& frmAbout::lblTitle() { window(); return *lblTitle_; }
Label& frmAbout::lblVersion() { window(); return *lblVersion_; }
QPushButton& frmAbout::cmdOK() { window(); return *cmdOK_; }
QPushButton& frmAbout::cmdSysInfo() { window(); return *cmdSysInfo_; }

void frmAbout::Form_Load()
{
    window().setWindowTitle(QStringLiteral("About ") + applicationTitle);
    // Each arg() fills the lowest numbered place left, so 1, 2 and 3 give "Version 1.2.3".
    lblVersion().setCaption(QStringLiteral("Version %1.%2.%3").arg(versionMajor).arg(versionMinor).arg(versionRevision));
    lblTitle().setCaption(applicationTitle);
}

void frmAbout::cmdOK_Click()
{
    unload();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

void frmAbout::StartSysInfo()
{
    // The one place that traps errors: whatever goes wrong, the user gets the same message.
    try {
        QString sysInfoPath;
        // The folder lookup below runs only when this value can't be read. An exception from the
        // launch goes straight to the message instead.
        if (GetKeyValue(RegistryRoot::LocalMachine, systemInformationKey, systemInformationPathValue, sysInfoPath)) {
            // The file is not tested first: a missing one fails to launch.
            services().programs.launch(sysInfoPath);
            return;
        }
        if (GetKeyValue(RegistryRoot::LocalMachine, sharedToolsLocationKey, sharedToolsLocationValue, sysInfoPath) &&
            launchFromToolsFolder(sysInfoPath))
            return;
    } catch (const std::exception&) {
    }
    // Reached after a caught exception as well as when neither lookup led to a launch; both
    // successful paths return earlier.
    services().messageBoxes.show(unavailable, applicationTitle);
}

bool frmAbout::GetKeyValue(RegistryRoot root, const QString& keyPath, const QString& valueName, QString& keyValue)
{
    return readKeyValue(services().registry, root, keyPath, valueName, keyValue);
}

// Windows keeps MSINFO32.EXE in the shared tools folder; here the folder is that of a
// system-information program, so it is looked for under each of their names in turn.
bool frmAbout::launchFromToolsFolder(const QString& folder)
{
    ProgramLauncher& programs = services().programs;
    for (const QString& program : systemInformationPrograms()) {
        const QString path = folder + QLatin1Char('/') + program;
        // Names that aren't ordinary files are passed over, so the first match in list order is
        // launched and the rest are never tried.
        if (programs.isOrdinaryFile(path)) {
            programs.launch(path);
            return true;
        }
    }
    // False tells StartSysInfo that nothing was started, and it then shows the message.
    return false;
}

} // namespace vellori
