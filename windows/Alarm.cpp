// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/Alarm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/Clock.h"
#include "app/Design.h"
#include "app/Label.h"
#include "character/CharacterLink.h"
#include "time/TimeText.h"
#include "windows/Forms.h"
#include "windows/Main_alrm.h"
#include "windows/TimeOfDaySelectors.h"

namespace vellori {

namespace {
// Where the character stands while this window has it.
const Placement placement{std::nullopt, std::nullopt};

// Places are left, top, width and height in twips. Neighbours from the hour to the second overlap
// by 15 twips, for instance 600 + 855 = 1455 against 1440, so moving one means moving those after
// it too.
const TimeOfDaySelectors::Design selectorRow{
    .hour = {"Combo1", "Hour", {600, 1680, 855, 315}},
    .afterHour = {"Label8", {1440, 1680, 135, 315}},
    .minute = {"Combo2", "Minute(s)", {1560, 1680, 975, 315}},
    .afterMinute = {"Label9", {2520, 1680, 135, 315}},
    .second = {"Combo3", "Second", {2640, 1680, 975, 315}},
    .meridiem = {"Combo4", "AM", {3840, 1680, 615, 315}},
};

const FontDesign arialBold{QStringLiteral("Arial"), 8.25, true, false};
const auto centred = Qt::AlignHCenter | Qt::AlignVCenter;

// The substitute fonts run wider than the design's: a centred title grows about its
// centre rather than losing its ends.
void widenToText(Label& label)
{
    // Four pixels of slack are added to the text's width. A label 100 wide that needs 107 is
    // missing 7: the left edge moves out by 3 and the right by 4, so the odd pixel is not lost.
    const int needed = label.fontMetrics().horizontalAdvance(label.text()) + 4;
    const int missing = needed - label.width();
    if (missing > 0)
        label.setGeometry(label.geometry().adjusted(-missing / 2, 0, missing - missing / 2, 0));
}

// Screen readers on Linux read the focused field of an editable selector, not the selector.
void nameForScreenReaders(QComboBox& selector, const QString& name)
{
    selector.setAccessibleName(name);
    // lineEdit() is null for a selector that is not editable, so only editable ones may be passed
    // in.
    selector.lineEdit()->setAccessibleName(name);
}

} // namespace

// What createOwnControls() builds for one loaded window. The pointers own nothing: the line edit
// and the timer, for instance, belong to their Qt parents. The selectors are optional because they
// can be built only once there is a client widget to put them on.
struct Alarm::Controls {
    std::optional<TimeOfDaySelectors> selectors;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QLineEdit* Alrm_tm = nullptr;
    Label* Label5 = nullptr;
    QTimer* Timer1 = nullptr;
};

Alarm::Alarm(Forms& forms) : LinkedForm(forms, QStringLiteral("Alarm")) {}
// Defined here, where Controls is complete, because a unique_ptr can destroy only a type whose
// definition is known.
Alarm::~Alarm() = default;

FormDesign Alarm::design() const
{
    return FormDesign{QString(), 4680, 3195, 0x80000009, FormDesign::Frame::NoTitleBar, true};
}

void Alarm::createOwnControls(FormWindow& window)
{
    QWidget& client = window.client();
    // A fresh set for each window built; it must exist before the lines below store their pointers
    // in it.
    ui_ = std::make_unique<Controls>();
    // Rows front to back: each control made goes behind those made before it.
    makeLabel(client, {.name = "Label2", .place = {0, 0, 4695, 495}, .back = 0x00FF8080, .fore = 0x00FFFFC0,
                       .font = FontDesign{"Lucida Sans", 12, true, true}, .alignment = centred});
    Label* title = makeLabel(client, {.name = "Label6", .caption = "Alarm Controls", .place = {1440, 120, 1815, 255},
                                      .back = 0x00FF8080, .fore = 0x00C0FFFF,
                                      .font = FontDesign{"Lucida Sans", 11.25, true, true}, .alignment = centred,
                                      .wordWrap = false});
    widenToText(*title);
    makeLabel(client, {.name = "Label1", .caption = "The Current Time is :", .place = {240, 600, 1755, 210},
                       .back = 0x00FFFFFF, .fore = 0x00C00000, .font = arialBold, .autoSize = true});
    // The caption "Time" stays up until the first timer tick, about a second after the start,
    // since this method writes no clock text itself.
    ui_->Label5 = makeLabel(client, {.name = "Label5", .caption = "Time", .place = {960, 840, 2775, 375},
                                     .back = 0x00800000, .fore = 0x00FFFF00,
                                     .font = FontDesign{"Lucida Sans", 9.75, true, true}, .alignment = centred,
                                     .border = true});
    makeLabel(client, {.name = "Label7", .caption = "Please Select Required Alarm Time :",
                       .place = {600, 1320, 3135, 255}, .back = 0x00FFFFFF, .fore = 0x00800000, .font = arialBold});
    makeLabel(client, {.name = "Label3", .place = {0, 1680, 495, 1575}, .back = 0x00FF0000});
    ui_->selectors.emplace(client, selectorRow);
    ui_->Command1 = makeButton(client, {"Command1", "&Set Alarm", {600, 2160, 1095, 255}, 0x00FFC0C0, arialBold});
    // This field is made directly rather than through a helper, so its name, place, font and
    // stacking are all set by hand. Qt puts a new child in front of its siblings, hence the
    // placeBehindSiblings() call that keeps the front-to-back order.
    ui_->Alrm_tm = new QLineEdit(&client);
    ui_->Alrm_tm->setObjectName(QStringLiteral("Alrm_tm"));
    ui_->Alrm_tm->setGeometry(Twips{1920, 2160, 2655, 285}.toPixels());
    ui_->Alrm_tm->setAlignment(Qt::AlignCenter);
    ui_->Alrm_tm->setFont(designFont({"Arial", 9.75, true, false}));
    setForeColor(*ui_->Alrm_tm, 0x00C00000);
    // Disabled so that the user cannot type into it: its text is written by Command1_Click() and
    // restore(), in the form that TimeOfDaySelection::text() builds.
    ui_->Alrm_tm->setEnabled(false);
    placeBehindSiblings(*ui_->Alrm_tm);
    ui_->Command3 = makeButton(client, {"Command3", "&Reset Counters", {600, 2520, 1455, 255}, 0x00FFC0C0, arialBold, false});
    makeLabel(client, {.name = "Label4", .place = {2400, 2760, 2295, 495}, .back = 0x00FFC0C0});
    ui_->Command2 = makeButton(client, {"Command2", "&Accept Settings", {600, 2880, 1695, 255}, 0x00FFC0C0, arialBold, false});
    ui_->Command4 = makeButton(client, {"Command4", "&Cancel", {3840, 2880, 855, 255}, 0x00FFC0C0, arialBold});
    // The bands and the block are backgrounds: the title and the buttons lie on them.
    for (const char* block : {"Label4", "Label3", "Label2"})
        client.findChild<QWidget*>(QString::fromLatin1(block))->lower();
    window.setCancelButton(ui_->Command4);
    window.setCursor(Qt::BusyCursor);  // the design's arrow with hourglass
    // For screen readers: the window has no caption and the selectors no labels of their own.
    window.setAccessibleName(QStringLiteral("Alarm Controls"));
    nameForScreenReaders(ui_->selectors->hour(), QStringLiteral("Alarm hour"));
    nameForScreenReaders(ui_->selectors->minute(), QStringLiteral("Alarm minutes"));
    nameForScreenReaders(ui_->selectors->second(), QStringLiteral("Alarm seconds"));
    nameForScreenReaders(ui_->selectors->meridiem(), QStringLiteral("Alarm AM or PM"));
    ui_->Alrm_tm->setAccessibleName(QStringLiteral("Alarm time set"));

    // The window is the timer's parent, so the ticks end when the window is destroyed.
    ui_->Timer1 = new QTimer(&window);
    ui_->Timer1->setObjectName(QStringLiteral("Timer1"));
    ui_->Timer1->setInterval(1000);

    on(ui_->Command1, &QPushButton::clicked, [this] { Command1_Click(); });
    on(ui_->Command2, &QPushButton::clicked, [this] { Command2_Click(); });
    on(ui_->Command3, &QPushButton::clicked, [this] { Command3_Click(); });
    on(ui_->Command4, &QPushButton::clicked, [this] { Command4_Click(); });
    on(ui_->Timer1, &QTimer::timeout, [this] { Timer1_Timer(); });
    // Started last, when the label that the tick writes to and the handler are both in place.
    ui_->Timer1->start();
}

void Alarm::forgetOwnControls()
{
    // Drops the pointers along with the window they point into, so that no accessor can reach a
    // destroyed control.
    ui_.reset();
}

Alarm::Controls& Alarm::controls()
{
    // Must run before ui_ is dereferenced: it loads the window when there is none, and loading
    // fills ui_. Every accessor below goes through here, so even reading a control can load the
    // window.
    window();
    return *ui_;
}

QComboBox& Alarm::Combo1() { return controls().selectors->hour(); }
QComboBox& Alarm::Combo2() { return controls().selectors->minute(); }
QComboBox& Alarm::Combo3() { return controls().selectors->second(); }
QComboBox& Alarm::Combo4() { return controls().selectors->meridiem(); }
QPushButton& Alarm::Command1() { return *controls().Command1; }
QPushButton& Alarm::Command2() { return *controls().Command2; }
QPushButton& Alarm::Command3() { return *controls().Command3; }
QPushButton& Alarm::Command4() { return *controls().Command4; }
QLineEdit& Alarm::Alrm_tm() { return *controls().Alrm_tm; }
Label& Alarm::Label5() { return *controls().Label5; }
QTimer& Alarm::Timer1() { return *controls().Timer1; }

void Alarm::Form_Load()
{
    link().attach(placement);
}

void Alarm::Form_Unload()
{
    // Pairs with the attach() in Form_Load(). The main window is not shown from here;
    // Command2_Click() and Command4_Click() do that themselves.
    link().release();
}

void Alarm::Command1_Click()
{
    TimeOfDaySelectors& selectors = *controls().selectors;
    const std::optional<TimeOfDaySelection> selection = selectors.selection();
    if (!selection) {
        // A text that could never ring is refused like a placeholder; the old alarm goes too.
        link().play(QStringLiteral("Decline"));
        link().speak(QStringLiteral("The time set for the alarm has invalid characters! "));
        link().play(QStringLiteral("GestureLeft"));
        link().speak(QStringLiteral("Please choose appropriate values from the given fields!"));
        // The refusal leaves the buttons as they are, without a call to offer(), so "Set Alarm"
        // can be pressed again once the selectors are corrected.
        Alrm_tm().clear();
        selectors.focus();
        return;
    }
    // The selectors show what was armed, in the lists' own form.
    selectors.show(*selection);
    // Written before the announcement, which reads the time back from this field. Selectors at 7,
    // 05, 00 and PM give "7:05:00 PM".
    Alrm_tm().setText(selection->text());
    link().speak(QStringLiteral("The alarm time has been set for ") + Alrm_tm().text() +
                 QStringLiteral(". Please click on the 'Accept Settings' button to confirm the settings. "
                                "Or click the 'Reset Counters' button to modify."));
    // From here "Set Alarm" is disabled, so choosing another time goes through "Reset Counters"
    // first.
    offer(Offer::AcceptOrReset);
}

void Alarm::Command2_Click()
{
    link().speak(QStringLiteral("Alarm settings accepted!"));
    // The window is hidden, not unloaded, so the armed text and the selectors keep their values.
    // Nothing is stored here, because Command1_Click() has already written the time.
    hide();
    Main_alrm& main = forms().mainAlrm();
    main.show();
    main.setFocus();
}

void Alarm::Command3_Click()
{
    link().speak(QStringLiteral("Resetting all counters!"));
    controls().selectors->reset();
    // The same three steps as disarm(), with an announcement before them; a change to what a reset
    // covers belongs in both.
    Alrm_tm().clear();
    offer(Offer::SetAlarm);
}

void Alarm::Command4_Click()
{
    forms().mainAlrm().show();
    hide();
    // Unlike Command2_Click(), this goes on to unload the window, so a later accessor call has to
    // load it again with newly built controls.
    unload();
}

void Alarm::Timer1_Timer()
{
    // The time comes from the shared clock service, and clockText() gives it the form of the armed
    // text: 19:05:09 shows as "7:05:09 PM", and hour 0 as 12 AM.
    Label5().setCaption(clockText(services().clock.now().time()));
}

// Clears the alarm without a word from the character, for callers other than the reset button.
void Alarm::disarm()
{
    controls().selectors->reset();
    Alrm_tm().clear();
    offer(Offer::SetAlarm);
}

// Brings back the state that a successful Command1_Click() leaves, but silently and without
// checking. The selection must already be in the lists' form, because text() joins its parts
// unchanged.
void Alarm::restore(const TimeOfDaySelection& selection)
{
    controls().selectors->show(selection);
    Alrm_tm().setText(selection.text());
    offer(Offer::AcceptOrReset);
}

// Keeps the buttons in one of two states: either a time can be set, or the set time can be
// accepted or reset. Command4 is left out, so cancelling does not depend on the state. Code that
// fills or clears Alrm_tm should call this to match, or the buttons would offer the wrong step.
void Alarm::offer(Offer buttons)
{
    switch (buttons) {
    case Offer::SetAlarm:
        Command1().setEnabled(true);
        Command2().setEnabled(false);
        Command3().setEnabled(false);
        return;
    case Offer::AcceptOrReset:
        Command1().setEnabled(false);
        Command2().setEnabled(true);
        Command3().setEnabled(true);
        return;
    }
}

} // namespace vellori
