// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/MainFormBase.h"

#include <map>
#include <QAction>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include "app/Clock.h"
#include "app/Design.h"
#include "app/Label.h"
#include "time/TimeText.h"
#include "windows/Agnt_test.h"
#include "windows/Forms.h"
#include "windows/Helper.h"
#include "windows/Media.h"
#include "windows/Note.h"
#include "windows/Remind.h"
#include "windows/frmAbout.h"

namespace vellori {

namespace {
// Builds the controls and menus of a main window and keeps its date and time current. Timer1 fires
// once a second, Timer1_Timer writes the clock into Label5 and Label7, and the speaking handlers
// read their text back from those captions. The controls are reached through ui_, which exists
// only between createOwnControls and forgetOwnControls. Where the two windows differ, the code
// goes through variant_ or through the virtual alarmEntry, exitList and closeList.
const FontDesign lucida8Italic{QStringLiteral("Lucida Sans"), 8.25, false, true};
const FontDesign lucida9Italic{QStringLiteral("Lucida Sans"), 9, false, true};
const FontDesign lucidaFieldFont{QStringLiteral("Lucida Sans"), 9.75, true, true};
const FontDesign newsGothicItalic{QStringLiteral("News Gothic MT"), 8.25, false, true};
const auto centred = Qt::AlignHCenter | Qt::AlignVCenter;
} // namespace

// Holds plain pointers to the controls. Timer1, for one, is a child of the window, so dropping
// this struct does not delete it.
struct MainFormBase::Controls {
    QPushButton* Command2 = nullptr;
    QPushButton* Command1 = nullptr;
    QTimer* Timer1 = nullptr;
    Label* Label7 = nullptr;
    Label* Label5 = nullptr;
    QDate shownDate;  // the date Label5 shows: formatting it anew each second is wasted work
    // Keyed by object name and filled by createMenus. Lookup is case-sensitive, and menuItem
    // throws std::out_of_range for a name that is not here.
    std::map<QString, QAction*> menuItems;
};

MainFormBase::MainFormBase(Forms& forms, const QString& name, Variant variant)
    : LinkedForm(forms, name), variant_(std::move(variant))
{
}

// Defaulted here because the unique_ptr needs the complete Controls type to delete it, and the
// header only declares that type.
MainFormBase::~MainFormBase() = default;

FormDesign MainFormBase::design() const
{
    return FormDesign{applicationTitle, 4680, 3195, variant_.backColor,
                      FormDesign::Frame::TitleBarWithCloseBox, true};
}

void MainFormBase::createOwnControls(FormWindow& window)
{
    QWidget& client = window.client();
    // Must come before the first control is made, since every later step, createMenus included,
    // stores into it.
    ui_ = std::make_unique<Controls>();
    // Places are in twips, 15 to a pixel at 96 dpi, so this button is 137 pixels wide (2055 / 15).
    // Colours carry blue in the high byte: 0x00FFC0C0 is red 192, green 192, blue 255.
    ui_->Command2 = makeButton(client, {"Command2", "&Read Date and Time", {1440, 2040, 2055, 375}, 0x00FFC0C0, lucida9Italic});
    ui_->Command1 = makeButton(client, {"Command1", variant_.alarmCaption, {720, 2760, 1455, 375}, 0x00FF8080, lucida8Italic});
    ui_->Label7 = makeLabel(client, {.name = "Label7", .caption = "Time", .place = {1080, 1440, 2655, 375},
                                     .back = 0x00800000, .fore = 0x00FFFF00, .font = lucidaFieldFont,
                                     .alignment = centred, .border = true});
    makeLabel(client, {.name = "Label6", .caption = "The Time now is:", .place = {720, 1080, 1575, 255},
                       .back = 0x80000009, .fore = 0x00C00000, .font = newsGothicItalic});
    ui_->Label5 = makeLabel(client, {.name = "Label5", .caption = "Date", .place = {1080, 480, 2655, 375},
                                     .back = 0x00800000, .fore = 0x00FFFF00, .font = lucidaFieldFont,
                                     .alignment = centred, .border = true});
    makeLabel(client, {.name = "Label4", .caption = "The Date today is:", .place = {720, 120, 1575, 255},
                       .back = 0x80000009, .fore = 0x00C00000, .font = newsGothicItalic});
    makeLabel(client, {.name = "Label3", .place = {4200, 0, 495, 2295}, .back = 0x00C00000});
    // Both variants end at the same lower edge: 2760 + 495 and 2520 + 735 each give 3255. That
    // matches the foot of Label1 and lies 60 twips past the design height of 3195, so no gap shows
    // below the blocks.
    makeLabel(client, {.name = "Label2", .place = variant_.label2, .back = 0x00FF0000});
    makeLabel(client, {.name = "Label1", .place = {0, 0, 615, 3255}, .back = 0x00FF8080});

    ui_->Timer1 = new QTimer(&window);
    ui_->Timer1->setObjectName(QStringLiteral("Timer1"));
    ui_->Timer1->setInterval(1000);

    QWidget::setTabOrder(ui_->Command2, ui_->Command1);
    ui_->Command2->setFocus();

    on(ui_->Timer1, &QTimer::timeout, [this] { Timer1_Timer(); });
    on(ui_->Command2, &QPushButton::clicked, [this] { Command2_Click(); });
    on(ui_->Command1, &QPushButton::clicked, [this] { alarmEntry(); });
    on(ui_->Label5, &Label::clicked, [this] { Label5_Click(); });
    on(ui_->Label7, &Label::clicked, [this] { Label7_Click(); });
    createMenus(window);
    // The first tick comes a second after this, so until then the fields show their design
    // captions, "Date" and "Time".
    ui_->Timer1->start();
}

void MainFormBase::createMenus(FormWindow& window)
{
    QMenuBar* bar = window.menuBar();
    // Makes one menu entry, records it under its name and connects it. The name serves as both
    // object name and map key, so a repeated name would replace the earlier entry in the map.
    auto item = [this](QMenu* menu, const QString& name, const QString& caption, auto handler) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        ui_->menuItems[name] = action;
        on(action, &QAction::triggered, handler);
    };
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    file->setSeparatorsCollapsible(false);  // Qt would hide the separator that leads the menu
    file->addSeparator()->setObjectName(QStringLiteral("sep1"));
    item(file, "mnuExit", "E&xit", [this] { mnuExit_Click(); });

    QMenu* functions = bar->addMenu(QStringLiteral("F&unctions"));
    functions->setObjectName(QStringLiteral("mnuFunc"));
    item(functions, "mnuAlarm", variant_.alarmCaption, [this] { alarmEntry(); });
    item(functions, "mnuRemind", "Set &Reminder", [this] { mnuRemind_Click(); });
    item(functions, "mnuTest", "&Test Merlin", [this] { mnuTest_Click(); });
    item(functions, "mnuMedia", "Hear &Music", [this] { mnuMedia_Click(); });

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    item(help, "mnuHlp", "VLR &Help", [this] { mnuHlp_Click(); });
    item(help, "mnuNote", "&Author's Note", [this] { mnuNote_Click(); });
    help->addSeparator()->setObjectName(QStringLiteral("sep3"));
    // The variants spell this name differently, mnuAbout and mnuabout, so a caller of menuItem
    // must use the spelling of the window it asks.
    item(help, variant_.aboutItemName, "&About Vellori", [this] { mnuAbout_Click(); });
}

void MainFormBase::forgetOwnControls()
{
    ui_.reset();
}

// In each of these accessors window() has to run first: it loads the window if need be, which
// fills ui_. Without it ui_ could still be null.
Label& MainFormBase::Label5() { window(); return *ui_->Label5; }
Label& MainFormBase::Label7() { window(); return *ui_->Label7; }
QPushButton& MainFormBase::Command1() { window(); return *ui_->Command1; }
QPushButton& MainFormBase::Command2() { window(); return *ui_->Command2; }
QTimer& MainFormBase::Timer1() { window(); return *ui_->Timer1; }
QAction& MainFormBase::menuItem(const QString& name) { window(); return *ui_->menuItems.at(name); }
QWidget& MainFormBase::client() { return window().client(); }

void MainFormBase::Timer1_Timer()
{
    // One reading serves both labels. Two readings could fall on either side of midnight and pair
    // the old date with the new time. The time is taken from the clock and not counted up, so late
    // ticks add no lasting error.
    const QDateTime now = services().clock.now();
    // Fetched before ui_ is touched below, because this call loads the window when it is not
    // loaded yet.
    Label& date = Label5();
    // shownDate starts as a null date, which differs from any valid one, so the first tick after
    // the controls are made writes the date.
    if (now.date() != ui_->shownDate) {
        date.setCaption(dateText(now.date()));
        ui_->shownDate = now.date();
    }
    // In Main_alrm a change of this caption also drives the alarm's watch. The date is written
    // first, so Label5 is already up to date by then.
    Label7().setCaption(clockText(now.time()));
}

void MainFormBase::Command2_Click()
{
    link().play(QStringLiteral("Read"));
    // The captions as they are when he starts reading, not as they were at the click.
    link().speak([this] {
        return QStringLiteral("The date today is: ") + Label5().caption() + QStringLiteral(";") +
               QStringLiteral(" And the time now is: ") + Label7().caption() + QStringLiteral(".");
    });
}

void MainFormBase::Label5_Click()
{
    link().move(125, 165);
    link().play(QStringLiteral("GestureLeft"));
    link().speak([this] { return QStringLiteral("This window displays todays date! It says today the date is: ") + Label5().caption(); });
}

void MainFormBase::Label7_Click()
{
    // The spot is 60 lower than the one for the date field, as Label7 lies below Label5.
    link().move(125, 225);
    link().play(QStringLiteral("GestureLeft"));
    link().speak([this] { return QStringLiteral("This window displays todays Time! At the moment, the clock reads: ") + Label7().caption(); });
}

// Shows the other window before hiding this one, so the user is not left without a window in
// between.
void MainFormBase::openBeside(Form& other, bool hideSelf)
{
    other.show();
    other.setFocus();
    if (hideSelf)
        hide();
}

void MainFormBase::mnuRemind_Click() { openBeside(forms().remind(), true); }
void MainFormBase::mnuTest_Click() { openBeside(forms().agntTest(), false); }
void MainFormBase::mnuMedia_Click() { openBeside(forms().media(), true); }
void MainFormBase::mnuHlp_Click() { openBeside(forms().helper(), true); }
void MainFormBase::mnuNote_Click() { openBeside(forms().note(), true); }

void MainFormBase::mnuAbout_Click()
{
    link().speak(QStringLiteral("Here you will learn about Vellori and Me!"));
    openBeside(forms().about(), false);
}

void MainFormBase::mnuExit_Click()
{
    // The list is built in full before the first unload. Both derived windows put themselves last
    // in it.
    for (Form* form : exitList())
        form->unload();
}

void MainFormBase::Form_Unload()
{
    // Neither derived list names its own window, so this loop does not unload the window again
    // while it is going. Main_alrm lists Main but not the other way round, so the two do not call
    // each other in a circle.
    for (Form* form : closeList())
        form->unload();
}

} // namespace vellori
