// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/Main_alrm.h"

#include <QPushButton>
#include <QTimer>

#include "app/Design.h"
#include "app/HoldGesture.h"
#include "app/Label.h"
#include "audio/AlarmBell.h"
#include "character/CharacterLink.h"
#include "windows/Agnt_test.h"
#include "windows/Alarm.h"
#include "windows/Forms.h"
#include "windows/Intro.h"
#include "windows/Main.h"
#include "windows/Media.h"
#include "windows/Note.h"
#include "windows/Remind.h"
#include "windows/Watch.h"

namespace vellori {

namespace {
// Where the character stands while this window has it.
const Placement placement{QPoint(55, 175), 200};
} // namespace

// The bell and the watch are owned here, unlike the controls above them. Members are destroyed in
// reverse order, so the watch goes before the bell.
struct Main_alrm::AlarmControls {
    QPushButton* Command3 = nullptr;
    QTimer* Timer2 = nullptr;
    Label* Label8 = nullptr;
    std::unique_ptr<AlarmBell> bell;
    std::unique_ptr<Watch> watch;
};

Main_alrm::Main_alrm(Forms& forms)
    : MainFormBase(forms, QStringLiteral("Main_alrm"),
                   Variant{0x00FFFFFF, QStringLiteral("Modify &Alarm"), Twips{2280, 2520, 2415, 735},
                           QStringLiteral("mnuabout")})
{
}

Main_alrm::~Main_alrm() = default;

void Main_alrm::createOwnControls(FormWindow& window)
{
    // Has to come first: the code below looks up Label1 to Label3 and uses Label7 and Command1,
    // which the base class makes.
    MainFormBase::createOwnControls(window);
    QWidget& client = window.client();
    alarmUi_ = std::make_unique<AlarmControls>();
    alarmUi_->Label8 = makeLabel(client, {.name = "Label8", .place = {3240, 2640, 1335, 375}, .back = 0x80000012,
                                          .fore = 0x000000FF, .font = FontDesign{"Arial", 11.25, true, false},
                                          .alignment = Qt::AlignCenter, .border = true});
    // "Alarm Not Set" and the alarm times run wider than the box in the substitute face.
    alarmUi_->Label8->setShrinkToFit(alarmUi_->Label8->font());
    alarmUi_->Command3 = makeButton(client, {"Command3", "Click to see alarm time", {3240, 2640, 1335, 495}, 0x00FFC0C0,
                                             FontDesign{"Lucida Sans", 8.25, false, true}});
    alarmUi_->Command3->raise();  // the peek button covers the label under it
    // The colour blocks lie behind everything else.
    for (const char* block : {"Label1", "Label2", "Label3"})
        client.findChild<QWidget*>(QString::fromLatin1(block))->lower();
    alarmUi_->Timer2 = new QTimer(&window);
    alarmUi_->Timer2->setObjectName(QStringLiteral("Timer2"));
    // Unlike Timer1, this timer is not started here; only its timeout is connected, to the watch.
    alarmUi_->Timer2->setInterval(1500);
    alarmUi_->Timer2->setTimerType(Qt::PreciseTimer);  // the ring follows the announcement by 1.5 s, not "about"
    alarmUi_->bell = std::make_unique<AlarmBell>();
    alarmUi_->watch = std::make_unique<Watch>(forms());
    QWidget::setTabOrder(&Command1(), alarmUi_->Command3);

    // The handlers capture this pointer and not the accessor watch(), which would load the window.
    // It stays valid until forgetOwnControls drops alarmUi_.
    Watch* watch = alarmUi_->watch.get();
    // The watch has no clock tick of its own here: Timer1_Timer rewrites the Label7 caption, and
    // the change signal passes the new time on.
    on(&Label7(), &Label::changed, [watch] { watch->Label7_Change(); });
    on(alarmUi_->Timer2, &QTimer::timeout, [watch] { watch->Timer2_Timer(); });
    // Held by any mouse button or by Space; let go, the button covers the indicator again.
    auto* peek = new HoldGesture(*alarmUi_->Command3, *alarmUi_->Label8);
    on(peek, &HoldGesture::held, [watch] { watch->Command3_MouseDown(); });
    // A hold can end in three ways: the mouse button is released, the key is released, or the
    // gesture is cancelled. All three run the same handler, so the indicator does not stay
    // uncovered after any of them.
    on(alarmUi_->Label8, &Label::mouseUp, [watch] { watch->Label8_MouseUp(); });
    on(peek, &HoldGesture::keyReleased, [watch] { watch->Label8_MouseUp(); });
    on(peek, &HoldGesture::cancelled, [watch] { watch->Label8_MouseUp(); });
}

void Main_alrm::forgetOwnControls()
{
    // Undone in the reverse order of creation, so the watch and the bell are destroyed while the
    // base class still has its controls.
    alarmUi_.reset();
    MainFormBase::forgetOwnControls();
}

QPushButton& Main_alrm::Command3() { window(); return *alarmUi_->Command3; }
Label& Main_alrm::Label8() { window(); return *alarmUi_->Label8; }
QTimer& Main_alrm::Timer2() { window(); return *alarmUi_->Timer2; }
Watch& Main_alrm::watch() { window(); return *alarmUi_->watch; }
AlarmBell& Main_alrm::alarmBell() { window(); return *alarmUi_->bell; }

void Main_alrm::Form_Load()
{
    link().attach(placement);
}

// Unlike Main, this window is only hidden, not disabled. The three buttons are set after show(),
// so these values replace whatever state loading the Alarm window gave them: Command1 is left as
// the one of the three that can be pressed.
void Main_alrm::alarmEntry()
{
    link().speak(QStringLiteral(" Modifying Alarm Settings!"));
    hide();
    Alarm& alarm = forms().alarm();
    alarm.show();
    alarm.Command1().setEnabled(true);
    alarm.Command2().setEnabled(false);
    alarm.Command3().setEnabled(false);
}

// The mirror of the list in Main: Main stands where that one has Main_alrm, and this window is
// again last.
std::vector<Form*> Main_alrm::exitList()
{
    Forms& f = forms();
    return {&f.alarm(), &f.agntTest(), &f.intro(), &f.media(), &f.main(), &f.remind(), this};
}

// Also takes Main down, which may still be loaded though hidden. Main does not list this window in
// return.
std::vector<Form*> Main_alrm::closeList()
{
    Forms& f = forms();
    return {&f.note(), &f.agntTest(), &f.alarm(), &f.intro(), &f.media(), &f.main(), &f.remind()};
}

} // namespace vellori
