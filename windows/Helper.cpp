// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/Helper.h"

#include <QTimer>

#include "app/BlankKeepingPainter.h"
#include "app/Design.h"
#include "app/Label.h"
#include "windows/Forms.h"
#include "windows/Main_alrm.h"

namespace vellori {

namespace {
// Where the character stands while this window has it.
const Placement placement{QPoint(55, 175), 250};

const QString noticeText = QStringLiteral(
    "For Help on Vellori, please go to the Program Menu in your Start Menu and click on the icon named VLR Help.")
    + QString(155, QLatin1Char(' ')) + QStringLiteral("Hope you have a trouble-free usage of")
    + QString(23, QLatin1Char(' ')) + QStringLiteral("Vellori(r).") + QString(38, QLatin1Char(' '));
const QString helpSpeech = QStringLiteral(
    "For Help on Vellori, please go to the Program Menu. It is located in your Start Menu; Click on the icon "
    "named VLR Help. Hope you have a trouble-free usage of Vellori. The Author!       ");
} // namespace

Helper::Helper(Forms& forms) : LinkedForm(forms, QStringLiteral("Helper")) {}

FormDesign Helper::design() const
{
    // Label1 repeats this width, height and background, so a change here needs the same change
    // there.
    return FormDesign{QString(), 4095, 1455, 0x80000009, FormDesign::Frame::NoTitleBar, true};
}

void Helper::createOwnControls(FormWindow& window)
{
    QWidget& client = window.client();
    timer1_ = new QTimer(&window);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(15000);
    timer1_->setTimerType(Qt::PreciseTimer);  // the notice closes at 15 s, not "about" 15 s
    const FontDesign headingFont{QStringLiteral("Lucida Sans"), 8.25, true, true};
    makeLabel(client, {.name = "Label3", .caption = "The Author", .place = {1440, 1200, 1215, 255},
                       .back = 0x8000000E, .fore = 0x00C00000, .font = headingFont});
    makeLabel(client, {.name = "Label2", .caption = "VLR HELP", .place = {575, 360, 1215, 375}, .back = 0x8000000E,
                       .fore = 0x00FF8080, .font = headingFont, .alignment = Qt::AlignHCenter | Qt::AlignTop, .autoSize = true});
    // Created after the two headings because Qt stacks later siblings on top; it spans nearly the
    // whole window, so a click almost anywhere reaches it.
    Label* notice = makeLabel(client, {.name = "Label1", .caption = noticeText, .place = {23, 0, 4095, 1455},
                                       .back = 0x80000009, .alignment = Qt::AlignHCenter | Qt::AlignTop});
    // Its runs of blanks leave room for the heading and set the sentences apart.
    BlankKeepingPainter::install(*notice);
    on(timer1_, &QTimer::timeout, [this] { Timer1_Timer(); });
    on(notice, &Label::clicked, [this] { Label1_Click(); });
    // The 15 s run from here whatever the length of the speech; speech still queued when they end
    // is dropped as the link closes.
    timer1_->start();
}

void Helper::forgetOwnControls()
{
    // The window is the timer's parent and deletes it; only the pointer is cleared here.
    timer1_ = nullptr;
}

// window() must come first: it loads the window if needed, and until then timer1_ is null.
QTimer& Helper::Timer1() { window(); return *timer1_; }

void Helper::Form_Load()
{
    link().attach(placement);
    link().speak(helpSpeech);
}

void Helper::Timer1_Timer() { close(); }
void Helper::Label1_Click() { close(); }

// Shared end of the timeout and the click. Main_alrm is shown and focused before this window goes,
// so the program keeps a window on screen.
void Helper::close()
{
    forms().mainAlrm().show();
    forms().mainAlrm().setFocus();
    unload();
}

void Helper::Form_Unload()
{
    // Covers an unload that did not come through close(); focus is left alone here.
    forms().mainAlrm().show();
}

} // namespace vellori
