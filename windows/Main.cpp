// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/Main.h"

#include "character/CharacterLink.h"
#include "windows/Agnt_test.h"
#include "windows/Alarm.h"
#include "windows/Forms.h"
#include "windows/Intro.h"
#include "windows/Main_alrm.h"
#include "windows/Media.h"
#include "windows/Note.h"
#include "windows/Remind.h"

namespace vellori {

namespace {
// Where the character stands while this window has it.
const Placement placement{QPoint(55, 175), std::nullopt};
} // namespace

Main::Main(Forms& forms)
    : MainFormBase(forms, QStringLiteral("Main"),
                   Variant{0x80000009, QStringLiteral("Set &Alarm"), Twips{2280, 2760, 2415, 495},
                           QStringLiteral("mnuAbout")})
{
}

void Main::Form_Load()
{
    link().attach(placement);
    link().play(QStringLiteral("Greet"));
    link().speak(QStringLiteral("Hi! I am Merlin."));
    link().play(QStringLiteral("GestureLeft"));
    link().speak(QStringLiteral(" Welcome to Vellori!"));
}

// Both the Command1 button and the mnuAlarm menu item of the base class end up here. The window is
// disabled as well as hidden, so showing it again is not enough to make it usable: it must also be
// enabled.
void Main::alarmEntry()
{
    forms().alarm().show();
    hide();
    setEnabled(false);
}

// mnuExit_Click unloads these in order, so this window goes last, after the six others.
std::vector<Form*> Main::exitList()
{
    Forms& f = forms();
    return {&f.alarm(), &f.agntTest(), &f.intro(), &f.media(), &f.mainAlrm(), &f.remind(), this};
}

// Leaves out this window, which is already unloading when the base class walks the list, and also
// Main_alrm.
std::vector<Form*> Main::closeList()
{
    Forms& f = forms();
    return {&f.note(), &f.alarm(), &f.agntTest(), &f.intro(), &f.media(), &f.remind()};
}

} // namespace vellori
