// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/Remind.h"

#include <limits>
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
const Placement placement{QPoint(55, 175), 200};

// Places are left, top, width and height in twips. Neighbours in the time part overlap by 15: the
// hour ends at 1200 + 615 = 1815, past the colon's 1800. "Hr", "Min" and "Sec" lie outside the
// lists and are refused until changed, while "AM" is a list value and counts as a choice as it
// stands.
const TimeOfDaySelectors::Design selectorRow{
    .hour = {"Combo4", "Hr", {1200, 840, 615, 315}},
    .afterHour = {"Label9", {1800, 840, 135, 315}},
    .minute = {"Combo5", "Min", {1920, 840, 735, 315}},
    .afterMinute = {"Label8", {2640, 840, 135, 315}},
    .second = {"Combo6", "Sec", {2760, 840, 735, 315}},
    .meridiem = {"Combo7", "AM", {3600, 840, 615, 315}},
};

const FontDesign lucidaItalic{QStringLiteral("Lucida Sans"), 9, false, true};
const FontDesign buttonFont{QStringLiteral("Lucida Sans"), 8.25, false, true};
const auto centred = Qt::AlignHCenter | Qt::AlignVCenter;

// Screen readers on Linux read the focused field of an editable selector, not the selector.
void nameForScreenReaders(QComboBox& selector, const QString& name)
{
    // The selector must be editable: lineEdit() is null for any other combo box.
    selector.setAccessibleName(name);
    selector.lineEdit()->setAccessibleName(name);
}

} // namespace

// Plain pointers into the window's widget tree, which owns what they point to. The selectors are
// optional because they can only be built once there is a parent widget.
struct Remind::Controls {
    std::optional<TimeOfDaySelectors> selectors;
    QLineEdit* time1 = nullptr;
    QLineEdit* Event1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    Label* Label10 = nullptr;
    QTimer* Timer1 = nullptr;
};

Remind::Remind(Forms& forms) : LinkedForm(forms, QStringLiteral("Remind")) {}
// Defaulted here, where Controls is complete; the header only declares it, and unique_ptr needs
// the full type to delete it.
Remind::~Remind() = default;

FormDesign Remind::design() const
{
    return FormDesign{QStringLiteral("Reminder Settings"), 4560, 2880, 0x80000009,
                      FormDesign::Frame::TitleBarWithCloseBox, true};
}

void Remind::createOwnControls(FormWindow& window)
{
    QWidget& client = window.client();
    ui_ = std::make_unique<Controls>();
    // Rows front to back: each control made goes behind those made before it.
    makeLabel(client, {.name = "Label1", .place = {480, 0, 3735, 615}, .back = 0x00FF0000, .alignment = centred});
    makeLabel(client, {.name = "Label4", .caption = "Reminder", .place = {1320, 120, 2055, 375}, .back = 0x00FF0000,
                       .fore = 0x00FFC0C0, .font = FontDesign{"Lucida Sans", 14.25, true, true}, .alignment = centred});
    makeLabel(client, {.name = "Label2", .place = {0, 600, 495, 1095}, .back = 0x00FF8080});
    makeLabel(client, {.name = "Label6", .caption = "Time: ", .place = {600, 840, 585, 255}, .back = 0x80000009,
                       .fore = 0x00FF0000, .font = lucidaItalic, .alignment = centred});
    ui_->selectors.emplace(client, selectorRow);
    ui_->time1 = new QLineEdit(&client);
    ui_->time1->setObjectName(QStringLiteral("time1"));
    ui_->time1->setGeometry(Twips{1800, 1200, 2175, 285}.toPixels());
    ui_->time1->setReadOnly(true);
    // Out of the user's reach: the field only stores the armed time. Watch compares its text with
    // the clock and clears it on firing, and StateKeeper saves when it changes.
    ui_->time1->setEnabled(false);
    ui_->time1->hide();
    placeBehindSiblings(*ui_->time1);
    makeLabel(client, {.name = "Label7", .caption = "Event:    ", .place = {600, 1320, 585, 255}, .back = 0x80000009,
                       .fore = 0x00FF0000, .font = lucidaItalic});
    makeLabel(client, {.name = "Label3", .caption = "( Please type in the field given below: )",
                       .place = {1200, 1440, 2655, 255}, .back = 0x80000009, .fore = 0x00FF0000,
                       .font = FontDesign{"Arial", 6.75, false, false}});
    ui_->Event1 = new QLineEdit(&client);
    ui_->Event1->setObjectName(QStringLiteral("Event1"));
    ui_->Event1->setGeometry(Twips{480, 1680, 3975, 285}.toPixels());
    // QLineEdit would otherwise cut the text at 32767 characters.
    ui_->Event1->setMaxLength(std::numeric_limits<int>::max());  // the event text has no length limit
    setBackColor(*ui_->Event1, 0x00FFC0C0);
    setForeColor(*ui_->Event1, 0x00FF0000);
    placeBehindSiblings(*ui_->Event1);
    makeLabel(client, {.name = "Label5", .place = {0, 2040, 1335, 855}, .back = 0x8000000D});
    makeLabel(client, {.name = "Label11", .caption = "The time now :", .place = {120, 2160, 1095, 255},
                       .back = 0x00800000, .fore = 0x00C0E0FF, .font = FontDesign{"Arial", 8.25, false, false}});
    ui_->Label10 = makeLabel(client, {.name = "Label10", .place = {120, 2400, 975, 255}, .back = 0x00C0FFFF,
                                      .fore = 0x00FF8080, .font = FontDesign{"Arial", 8.25, true, false}});
    ui_->Command1 = makeButton(client, {"Command1", "&Accept ", {1800, 2400, 1095, 375}, 0x00FFC0C0, buttonFont});
    ui_->Command2 = makeButton(client, {"Command2", "&Cancel", {2880, 2400, 1095, 375}, 0x00FFC0C0, buttonFont});
    // The bands and the block are backgrounds: the titles, the clock and the buttons lie on them.
    for (const char* block : {"Label5", "Label1", "Label2"})
        client.findChild<QWidget*>(QString::fromLatin1(block))->lower();
    // For screen readers: the selectors and the event field have no labels of their own.
    window.setAccessibleName(QStringLiteral("Reminder Settings"));
    nameForScreenReaders(ui_->selectors->hour(), QStringLiteral("Reminder hour"));
    nameForScreenReaders(ui_->selectors->minute(), QStringLiteral("Reminder minutes"));
    nameForScreenReaders(ui_->selectors->second(), QStringLiteral("Reminder seconds"));
    nameForScreenReaders(ui_->selectors->meridiem(), QStringLiteral("Reminder AM or PM"));
    ui_->Event1->setAccessibleName(QStringLiteral("Reminder event"));

    // Owned by the window, so it ends with it. It keeps running while the window is merely hidden,
    // and its first tick comes a second after the start.
    ui_->Timer1 = new QTimer(&window);
    ui_->Timer1->setObjectName(QStringLiteral("Timer1"));
    ui_->Timer1->setInterval(1000);

    on(ui_->Command1, &QPushButton::clicked, [this] { Command1_Click(); });
    on(ui_->Command2, &QPushButton::clicked, [this] { Command2_Click(); });
    on(ui_->Timer1, &QTimer::timeout, [this] { Timer1_Timer(); });
    ui_->Timer1->start();
}

void Remind::forgetOwnControls()
{
    // Drops the pointers only; the widgets belong to the window.
    ui_.reset();
}

Remind::Controls& Remind::controls()
{
    // Called for its effect: it loads the window if need be, which runs createOwnControls() and
    // fills ui_. Without it the next line could dereference null.
    window();
    return *ui_;
}

// Each reference holds only until the window unloads, so fetch it anew rather than keep it. Code
// that must not bring an unloaded window back checks isLoaded() first, as Watch does.
QComboBox& Remind::Combo4() { return controls().selectors->hour(); }
QComboBox& Remind::Combo5() { return controls().selectors->minute(); }
QComboBox& Remind::Combo6() { return controls().selectors->second(); }
QComboBox& Remind::Combo7() { return controls().selectors->meridiem(); }
QLineEdit& Remind::time1() { return *controls().time1; }
QLineEdit& Remind::Event1() { return *controls().Event1; }
QPushButton& Remind::Command1() { return *controls().Command1; }
QPushButton& Remind::Command2() { return *controls().Command2; }
Label& Remind::Label10() { return *controls().Label10; }
QTimer& Remind::Timer1() { return *controls().Timer1; }

void Remind::Form_Load()
{
    link().attach(placement);
}

void Remind::Form_Unload()
{
    hide();
    Main_alrm& main = forms().mainAlrm();
    main.show();
    main.setFocus();
}

void Remind::Command1_Click()
{
    // Nothing is changed until the whole row has been validated. Typed as "07", "5", "00" and " pm
    // ", it is armed as 7:05:00 PM. The event text is not checked, so an empty one is accepted.
    TimeOfDaySelectors& selectors = *controls().selectors;
    const std::optional<TimeOfDaySelection> selection = selectors.selection();
    if (!selection) {
        // A text that could never ring is refused like a placeholder; the armed reminder stays.
        link().play(QStringLiteral("Confused"));
        link().speak(QStringLiteral("Sorry! But the fields contain invalid values!"));
        // Puts the cursor in the hour with its text selected, whichever selector was refused.
        selectors.focus();
        link().play(QStringLiteral("GestureLeft"));
        link().speak(QStringLiteral("Please select appropriate values from the given option lists!"));
        return;
    }
    // The selectors show what was armed, in the lists' own form.
    selectors.show(*selection);
    // This arms the reminder: the change signal makes StateKeeper note the moment and save the
    // time with the event text. Accepting the same time again emits no change, so the earlier
    // moment stands.
    time1().setText(selection->text());
    link().speak(QStringLiteral("VLR Reminder Service has been activated!"));
    // Hidden, not unloaded: unloading would discard the reminder just armed, and Watch still reads
    // time1 and Event1.
    hide();
    Main_alrm& main = forms().mainAlrm();
    main.show();
    main.setFocus();
}

void Remind::Command2_Click()
{
    // An armed reminder survives Cancel, because time1 is left alone. Whatever was typed into the
    // selectors or the event field also stays.
    hide();
    forms().mainAlrm().show();
}

void Remind::Timer1_Timer()
{
    // Display only; whether the reminder is due is decided by Watch, from the main window's clock
    // label.
    Label10().setCaption(clockText(services().clock.now().time()));
}

void Remind::resetSelectors()
{
    // Leaves time1 and Event1 alone; Watch clears those itself, time1 before its message box and
    // Event1 after it.
    controls().selectors->reset();
}

void Remind::restore(const TimeOfDaySelection& selection, const QString& eventText)
{
    // Does what Accept does to the fields, without speech or any change of window. StateKeeper
    // records the kept state before calling this, so the change signals find equal values and the
    // original arming time is not replaced by the present one.
    controls().selectors->show(selection);
    time1().setText(selection.text());
    Event1().setText(eventText);
}

} // namespace vellori
