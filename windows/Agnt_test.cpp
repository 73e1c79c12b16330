// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/Agnt_test.h"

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

const FontDesign headingFont{QStringLiteral("Lucida Sans"), 11.25, true, true};
} // namespace

Agnt_test::Agnt_test(Forms& forms) : LinkedForm(forms, QStringLiteral("Agnt_test")) {}

FormDesign Agnt_test::design() const
{
    return FormDesign{QStringLiteral("Test Merlin"), 4680, 3195, 0x80000009,
                      FormDesign::Frame::TitleBarWithCloseBox, true};
}

void Agnt_test::createOwnControls(FormWindow& window)
{
    QWidget& client = window.client();
    // Rows front to back: each control made goes behind those made before it. Not the
    // default button: Enter in the text field starts a new line.
    command1_ = makeButton(client, {"Command1", "&Test", {2400, 2760, 1455, 375}});
    text1_ = makeTextBox(client, {.name = "Text1", .place = {720, 1320, 3255, 1335}});
    makeLabel(client, {.name = "Label7",
                       .caption = "Please type in any words you want in the given field and Merlin will read it out for you: ",
                       .place = {720, 720, 3855, 495}, .back = 0x80000009, .font = FontDesign{"Arial", 8.25}});
    makeLabel(client, {.name = "Label6", .caption = "Merlin", .place = {2640, 120, 765, 255}, .back = 0x00FF0000,
                       .fore = 0x00FFFFFF, .font = headingFont, .alignment = Qt::AlignRight | Qt::AlignTop,
                       .autoSize = true});
    Label* testing = makeLabel(client, {.name = "Label5", .caption = "TESTING", .place = {1650, 120, 990, 255},
                                        .back = 0x80000009, .fore = 0x00C00000, .font = headingFont,
                                        .alignment = Qt::AlignRight | Qt::AlignTop, .autoSize = true});
    // The two words meet where the band begins; a wider substitute font grows this one leftwards.
    testing->move(twipsToPixels(1650 + 990) - testing->width(), testing->y());
    makeLabel(client, {.name = "Label4", .place = {2640, 0, 2055, 495}, .back = 0x00FF0000});
    makeLabel(client, {.name = "Label3", .place = {0, 2760, 2175, 495}, .back = 0x00FF8080});
    makeLabel(client, {.name = "Label2", .place = {4080, 1440, 615, 1815}, .back = 0x00FFC0C0});
    makeLabel(client, {.name = "Label1", .place = {0, 0, 615, 2055}, .back = 0x00C00000});

    text1_->setAccessibleName(QStringLiteral("Words for Merlin to read"));
    QWidget::setTabOrder(text1_, command1_);
    text1_->setFocus();
    on(command1_, &QPushButton::clicked, [this] { Command1_Click(); });
}

void Agnt_test::forgetOwnControls()
{
    text1_ = nullptr;
    command1_ = nullptr;
}

QPlainTextEdit& Agnt_test::Text1() { window(); return *text1_; }
QPushButton& Agnt_test::Command1() { window(); return *command1_; }

void Agnt_test::Form_Load()
{
    link().attach(placement);
}

void Agnt_test::Form_Unload()
{
    link().release();
    Main_alrm& main = forms().mainAlrm();
    main.show();
    main.setFocus();
}

void Agnt_test::Command1_Click()
{
    // Only a field with no characters at all is refused; blanks are read out.
    if (typedText(Text1()).isEmpty()) {
        link().play(QStringLiteral("Decline"));
        link().speak(QStringLiteral("Please type something in the given field!"));
        return;
    }
    link().play(QStringLiteral("Read"));
    link().speak(typedText(Text1()));
}

} // namespace vellori
