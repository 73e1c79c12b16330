// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/Note.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "app/Design.h"
#include "app/Label.h"
#include "app/TextBox.h"
#include "windows/Forms.h"
#include "windows/Main_alrm.h"

namespace vellori {

namespace {
// Where the character stands while this window has it.
const Placement placement{QPoint(55, 175), 250};

// The same contact as on the splash window.
const QString authorName = QStringLiteral("The Vellori Team");
// Must stay above writtenNote, signature and noteSpeech, which read it while they are being built:
// constants at this level are initialised in the order they are defined.
const QString authorMail = QStringLiteral("vellori@users.example.org");

// Merlin says an address as it is read aloud: "at" and "dot" as words.
QString spokenAddress(QString address)
{
    return address.replace(QLatin1Char('@'), QStringLiteral(" at ")).replace(QLatin1Char('.'), QStringLiteral(" dot "));
}

// The lines are broken by hand to suit the box. noteSpeech repeats the same message as one
// paragraph, so a change of wording or version number has to be made in both.
const QString writtenNote = QStringLiteral(
    "   Vellori is the first program we have\r\n"
    "ever launched, and so it is free and\r\n"
    "open to all. This version, 1.01.01,\r\n"
    "brings a few minor revisions.\r\n"
    "We would like as many people as\r\n"
    "possible to use it and tell us what\r\n"
    "they think. Write to us at:\r\n") + authorMail + QStringLiteral("\r\n"
    "Every comment will be thankfully\r\n"
    "accepted, and the next version of\r\n"
    "Vellori is coming soon.\r\n"
    "Thank you for using Vellori!\r\n");

// The closing line break leaves an empty third line in the box. fitTwoLines makes room for the two
// written lines only.
const QString signature = authorName + QStringLiteral("\r\nMail: ") + authorMail + QStringLiteral("\r\n");

// The message in one paragraph, who signs it, and where to write.
const QString noteSpeech =
    QStringLiteral(" Vellori is the first program we have ever launched, and so it is free and open to all. "
                   "This version, 1.01.01, brings a few minor revisions. We would like as many people as possible "
                   "to use it and tell us what they think. Write to us at: ") + spokenAddress(authorMail) +
    QStringLiteral(". Every comment will be thankfully accepted, and the next version of Vellori is coming soon. "
                   "Thank you for using Vellori!") +
    QStringLiteral(" ") + authorName + QStringLiteral(" - The Author. ") +
    QStringLiteral(" Email - ") + spokenAddress(authorMail);

// The signature's two lines in a box the height of about one and a half: a thin margin
// and, where the substitute face needs it, a smaller size show both lines whole.
void fitTwoLines(QPlainTextEdit& box)
{
    // Qt's default document margin is 4 pixels, which would take 8 from a box this low.
    constexpr int margin = 1;
    box.document()->setDocumentMargin(margin);
    // The frame and the margin each count twice, at top and bottom. With the box at 27 pixels (405
    // twips) and a frame of 1, 27 - 2 - 2 leaves 23, and half of that is 11 for each line. The
    // division rounds down, so two lines of that height do not exceed the room.
    const int room = box.height() - 2 * box.frameWidth() - 2 * margin;
    box.setFont(fontFitting(box.font(), QString(), QSize(box.width(), room / 2)));
}

} // namespace

Note::Note(Forms& forms) : LinkedForm(forms, QStringLiteral("Note")) {}

FormDesign Note::design() const
{
    return FormDesign{QString(), 4680, 3195, 0x8000000E, FormDesign::Frame::NoTitleBar, true};
}

void Note::createOwnControls(FormWindow& window)
{
    QWidget& client = window.client();
    // Rows front to back: each control made goes behind those made before it.
    command2_ = makeButton(client, {"Command2", "&Read", {360, 120, 735, 255}, 0x00FFC0C0});
    command1_ = makeButton(client, {"Command1", "&Close", {3960, 120, 615, 255}, 0x00FFC0C0,
                                    FontDesign{"Lucida Sans", 8.25, false, true}});
    // Made before Text1 because the two overlap: Text1 runs from 600 down to 3015, while this box
    // starts at 2640. Made later, the signature would lie behind the note.
    text2_ = makeTextBox(client, {.name = "Text2", .text = signature, .place = {720, 2640, 3375, 405},
                                  .back = 0x00FFC0C0, .fore = 0x00C00000,
                                  .font = FontDesign{"Lucida Sans", 9, false, true}, .readOnly = true});
    // Needs the finished box, since it works from its height, frame and font.
    fitTwoLines(*text2_);
    text1_ = makeTextBox(client, {.name = "Text1", .text = writtenNote, .place = {720, 600, 3855, 2415},
                                  .readOnly = true});
    makeLabel(client, {.name = "Label3", .caption = "Author's Note", .place = {1133, 120, 2415, 255},
                       .back = 0x00FF8080, .fore = 0x00C0FFFF, .font = FontDesign{"Lucida Sans", 12, true, true},
                       .alignment = Qt::AlignHCenter | Qt::AlignTop});
    // Made after the title and both buttons, so this band lies behind them. It starts at 600 and
    // Label1 is 615 wide, so the two overlap by 15 twips and leave no gap.
    makeLabel(client, {.name = "Label2", .place = {600, 0, 4095, 495}, .back = 0x00FF8080});
    makeLabel(client, {.name = "Label1", .place = {0, 0, 615, 3255}, .back = 0x00C00000});

    // The window has no title bar to name it on screen, so a screen reader is given the name here.
    window.setAccessibleName(QStringLiteral("Author's Note"));
    text1_->setAccessibleName(QStringLiteral("Author's note"));
    text2_->setAccessibleName(QStringLiteral("Author's signature"));
    // Without these calls Tab would follow the order of creation, which was chosen for stacking
    // and starts at the Read button. The pairs form a chain, each starting where the last one
    // ended: note, signature, Close, Read.
    QWidget::setTabOrder(text1_, text2_);
    QWidget::setTabOrder(text2_, command1_);
    QWidget::setTabOrder(command1_, command2_);
    text1_->setFocus();
    window.setCloseButton(command1_);
    on(command1_, &QPushButton::clicked, [this] { Command1_Click(); });
    on(command2_, &QPushButton::clicked, [this] { Command2_Click(); });
}

void Note::forgetOwnControls()
{
    // Only forgets the pointers and deletes nothing. The accessors below call window() first,
    // which loads the window and sets them again.
    text1_ = text2_ = nullptr;
    command1_ = command2_ = nullptr;
}

QPlainTextEdit& Note::Text1() { window(); return *text1_; }
QPlainTextEdit& Note::Text2() { window(); return *text2_; }
QPushButton& Note::Command1() { window(); return *command1_; }
QPushButton& Note::Command2() { window(); return *command2_; }

void Note::Form_Load()
{
    link().attach(placement);
}

// The way back lies here and not in Command1_Click, so it also applies when a main window unloads
// the note from its close list. It leads to Main_alrm even if the note was opened from Main.
void Note::Form_Unload()
{
    Main_alrm& main = forms().mainAlrm();
    main.show();
    main.setFocus();
}

void Note::Command1_Click()
{
    unload();
}

void Note::Command2_Click()
{
    // A fixed text, so it is passed as a string. The main windows pass a function instead, because
    // their captions may change before the speech starts.
    link().speak(noteSpeech);
}

} // namespace vellori
