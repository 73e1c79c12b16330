// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/Intro.h"

#include <algorithm>
#include <QFontMetrics>
#include <QTimer>

#include "app/Design.h"
#include "app/Label.h"
#include "windows/CharacterPicture.h"
#include "windows/Forms.h"
#include "windows/Main.h"

namespace vellori {

namespace {
// Where the character stands while this window has it.
const Placement placement{QPoint(465, 175), std::nullopt};

const FontDesign lucida675Italic{QStringLiteral("Lucida Sans"), 6.75, false, true};

// Returns the timer stopped, so the caller decides when counting begins. The parent deletes it.
QTimer* makeTimer(QObject& parent, const char* name, int interval)
{
    auto* timer = new QTimer(&parent);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(interval);
    // A coarse timer may fire 5 % late: over 5 s the steps would drift by a quarter second.
    timer->setTimerType(Qt::PreciseTimer);
    return timer;
}
// The title is one word in two faces and the registered sign: the design's places assume
// the design's fonts, so each part follows on from the ink of the one before, on one baseline.
void joinTitleLine(Label& first, Label& second, Label& mark)
{
    const QFontMetrics firstMetrics(first.font());
    const QFontMetrics secondMetrics(second.font());
    const int baseline = first.y() + firstMetrics.ascent();
    // An italic's last letter leans past its advance; the second part's back must not cut it.
    const QString firstPart = first.text().trimmed();
    // right() is the last column inside the rectangle, hence the + 1: with an advance of 30 and a
    // right() of 31 the ink takes 32 pixels, and 32 wins.
    const int firstInk = std::max(firstMetrics.horizontalAdvance(firstPart), firstMetrics.boundingRect(firstPart).right() + 1);
    // The ascent is the distance from a line's top to its baseline. With the first label at y 24
    // and ascents of 15 and 12, the baseline is 39 and the second label's top 27.
    second.move(first.x() + firstInk, baseline - secondMetrics.ascent());
    const int gap = secondMetrics.horizontalAdvance(QLatin1Char(' ')) / 2;
    // Only x changes, so the mark keeps its designed height. The captions end in a blank, which
    // trimmed() leaves out; otherwise it would widen the gap.
    mark.move(second.x() + secondMetrics.horizontalAdvance(second.text().trimmed()) + gap, mark.y());
}

} // namespace

// Only the controls needed after creation are kept. The pointers own nothing: the widgets and
// timers belong to the window.
struct Intro::Controls {
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;
    Label* Label8 = nullptr;
};

Intro::Intro(Forms& forms) : LinkedForm(forms, QStringLiteral("Intro")) {}
// Defined here, where Controls is complete, because the unique_ptr must be able to delete it.
Intro::~Intro() = default;

FormDesign Intro::design() const
{
    return FormDesign{QString(), 4440, 2940, 0x00FFFFFF, FormDesign::Frame::NoTitleBar, true};
}

void Intro::createOwnControls(FormWindow& window)
{
    QWidget& client = window.client();
    // Must exist before the lines below store the controls in it.
    ui_ = std::make_unique<Controls>();
    // The timers do not fire in the order of their numbers: Timer2 recolours the label at 2.125 s,
    // Timer3 completes it at 4.25 s, and Timer1 ends the splash a second later.
    ui_->Timer3 = makeTimer(window, "Timer3", 4250);
    ui_->Timer2 = makeTimer(window, "Timer2", 2125);
    ui_->Timer1 = makeTimer(window, "Timer1", 5250);
    ui_->Label8 = makeLabel(client, {.name = "Label8", .caption = "Loading.....", .place = {1320, 2640, 1875, 195},
                                     .back = 0x8000000E, .fore = 0x00FF8080, .font = lucida675Italic,
                                     .alignment = Qt::AlignHCenter | Qt::AlignTop, .autoSize = true});
    makeLabel(client, {.name = "Label7",
                       .caption = "Vellori is a desktop assistant with a talking character. "
                                  "This product is free software; you may use it and pass it on "
                                  "unchanged. All character art, animation and sound are the makers' own work.",
                       .place = {120, 1320, 4215, 975}, .back = 0x00C00000, .fore = 0x00FFC0C0, .font = lucida675Italic});
    Label* picture = makeLabel(client, {.name = "Image1", .place = {120, 120, 1215, 1095}});
    picture->setScaledContents(true);
    // The picture is drawn at 120 by 119 and then stretched to the label, whose proportions differ
    // slightly. An exception from a failed load is not caught here.
    picture->setPixmap(characterPicture(forms().characterFiles(), QSize(120, 119), window.devicePixelRatioF()));
    Label* mark = makeLabel(client, {.name = "Label6", .caption = "(R)", .place = {4200, 360, 165, 180}, .back = 0x80000009,
                       .fore = 0x8000000D, .font = FontDesign{"Lucida Sans", 6, false, true}, .autoSize = true});
    Label* address = makeLabel(client, {.name = "Label5", .caption = "vellori@users.example.org",
                                        .place = {1680, 2393, 2175, 255}, .back = 0x8000000E, .fore = 0x00C00000,
                                        .font = FontDesign{"Lucida Sans", 8.25, false, true}});
    address->setShrinkToFit(address->font());
    makeLabel(client, {.name = "Label4", .caption = "Contact Author :", .place = {120, 2400, 1380, 240}, .back = 0x8000000E,
                       .fore = 0x00C00000, .font = FontDesign{"Comic Sans MS", 8.25, true, false}, .autoSize = true});
    Label* nameEnd = makeLabel(client, {.name = "Label3", .caption = "lori ", .place = {2400, 360, 1815, 255}, .back = 0x00FFFFFF,
                       .fore = 0x8000000D, .font = FontDesign{"Calisto MT", 11.25, true, false}, .autoSize = true});
    makeLabel(client, {.name = "Label2", .caption = "Version: 1.01.01", .place = {1680, 720, 1485, 210}, .back = 0x00FFFFFF,
                       .fore = 0x00000000, .font = FontDesign{"Calisto MT", 9, true, false}, .autoSize = true});
    Label* nameStart = makeLabel(client, {.name = "Label1", .caption = "Vel ", .place = {1440, 360, 1020, 270}, .back = 0x00FFFFFF,
                       .fore = 0x00C00000, .font = FontDesign{"Lucida Sans", 12, false, true}, .autoSize = true});

    // Needs all three labels with their fonts set. It replaces the designed position of Label3 and
    // the designed x of Label6; Label1 stays put and anchors the line.
    joinTitleLine(*nameStart, *nameEnd, *mark);

    on(ui_->Timer1, &QTimer::timeout, [this] { Timer1_Timer(); });
    on(ui_->Timer2, &QTimer::timeout, [this] { Timer2_Timer(); });
    on(ui_->Timer3, &QTimer::timeout, [this] { Timer3_Timer(); });
    // Started together and last, so the three intervals share one starting point and the time
    // spent drawing the picture does not count.
    ui_->Timer3->start();
    ui_->Timer2->start();
    ui_->Timer1->start();
}

void Intro::forgetOwnControls()
{
    ui_.reset();
}

// In each of these accessors window() comes first, since loading the window is what fills ui_.
Label& Intro::Label8() { window(); return *ui_->Label8; }
QTimer& Intro::Timer1() { window(); return *ui_->Timer1; }
QTimer& Intro::Timer2() { window(); return *ui_->Timer2; }
QTimer& Intro::Timer3() { window(); return *ui_->Timer3; }

void Intro::Form_Load()
{
    link().attach(placement);
    // Nothing waits for the animation to finish: Timer1 ends the splash on time in any case.
    link().play(QStringLiteral("Announce"));
}

void Intro::Timer2_Timer()
{
    setForeColor(Label8(), 0x000000FF);
    // The timer repeats: left running, it would fire again at 4.25 s, together with Timer3, and
    // could turn the finished label red again.
    Timer2().stop();
}

// This timer needs no stop: its second timeout would come at 8.5 s, after Timer1 has unloaded the
// window at 5.25 s.
void Intro::Timer3_Timer()
{
    setForeColor(Label8(), 0x00008000);
    Label8().setCaption(QStringLiteral("Loading Complete!"));
}

void Intro::Timer1_Timer()
{
    // The character is released before Main, itself a linked window, is shown. Unloading comes
    // last, so Main is already up when the splash goes and nothing here touches ui_ after it is
    // reset.
    link().release();
    forms().main().show();
    unload();
}

} // namespace vellori
