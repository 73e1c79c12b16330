// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Design.h"

#include <cmath>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include "app/GraphicalButton.h"
#include "app/Label.h"

namespace vellori {

// Rounds to the nearest pixel: 22 twips give 1 and 23 give 2. Dividing as double matters, because
// integer division would cut 23 / 15 down to 1.
int twipsToPixels(int twips)
{
    return static_cast<int>(std::lround(twips / static_cast<double>(twipsPerPixel)));
}

// The four values are rounded separately, so a right edge can land a pixel away from the rounded
// sum. With x = 22 and width = 22 the edge is at 1 + 1 = 2, while 44 twips alone round to 3.
QRect Twips::toPixels() const
{
    return QRect(twipsToPixels(x), twipsToPixels(y), twipsToPixels(width), twipsToPixels(height));
}

QColor designColor(quint32 stored)
{
    // The top bit marks a system colour, and the low byte then picks a role in the application's
    // palette. The result is a plain colour taken at the time of the call, so it does not follow a
    // later theme change.
    if (stored & 0x80000000u) {
        const QPalette palette = QApplication::palette();
        switch (stored & 0xFFu) {
        case 9:  // caption text
        case 14: // highlight text
            return palette.color(QPalette::Active, QPalette::HighlightedText);
        case 13:
            return palette.color(QPalette::Active, QPalette::Highlight);
        case 18:
            return palette.color(QPalette::Active, QPalette::ButtonText);
        case 15:
            return palette.color(QPalette::Active, QPalette::Button);
        // Indexes without a case of their own share the window background.
        default:
            return palette.color(QPalette::Active, QPalette::Window);
        }
    }
    // Red sits in the lowest byte, the reverse of the usual RGB order: 0x00FF8000 gives red 0,
    // green 128, blue 255.
    return QColor(stored & 0xFF, (stored >> 8) & 0xFF, (stored >> 16) & 0xFF);
}

namespace {

// Each sRGB channel is made linear before the weighted sum, which runs from 0 for black to 1 for
// white. The weights add up to 1, and green counts most.
double relativeLuminance(const QColor& color)
{
    auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

// Halfway between the two colours, with each channel rounded down: black on white gives a grey of
// 127.
QColor mixed(const QColor& a, const QColor& b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

// A back colour fixed by the layout keeps its text readable whatever the desktop's theme:
// the theme's own text colour is meant for the theme's own back colours.
void setTextReadableOn(QPalette& palette, const QColor& back, std::initializer_list<QPalette::ColorRole> roles)
{
    const QColor text = readableTextColor(back);
    // Setting a role without a group fills every group, so the dimmed Disabled colour has to come
    // second or it would be overwritten.
    for (QPalette::ColorRole role : roles) {
        palette.setColor(role, text);
        palette.setColor(QPalette::Disabled, role, mixed(text, back));
    }
}

} // namespace

// The order of the arguments does not matter. Adding 0.05 keeps the divisor above zero for black:
// black against white gives 1.05 / 0.05 = 21, and equal colours give 1.
double contrastRatio(const QColor& a, const QColor& b)
{
    const double lighter = std::max(relativeLuminance(a), relativeLuminance(b));
    const double darker = std::min(relativeLuminance(a), relativeLuminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

// A tie goes to black. On pure red (luminance 0.2126) black reaches about 5.3 and white about 4.0,
// so the text is black.
QColor readableTextColor(const QColor& back)
{
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return contrastRatio(back, black) >= contrastRatio(back, white) ? black : white;
}

// This replaces the text colours as well as the back, so a fore colour has to be set after it, as
// makeLabel() does. Window, Button and Base all get the colour, whichever of them the widget
// paints its back with.
void setBackColor(QWidget& widget, quint32 stored)
{
    QPalette palette = widget.palette();
    const QColor color = designColor(stored);
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Button, color);
    palette.setColor(QPalette::Base, color);
    setTextReadableOn(palette, color, {QPalette::WindowText, QPalette::ButtonText, QPalette::Text});
    widget.setPalette(palette);
    // A plain child widget does not fill its own back by default; without this the parent would
    // show through.
    widget.setAutoFillBackground(true);
}

// Only the button roles change here; the widget's Window and Base colours stay as they were.
void setButtonBackColor(QWidget& button, quint32 stored)
{
    QPalette palette = button.palette();
    const QColor color = designColor(stored);
    palette.setColor(QPalette::Button, color);
    setTextReadableOn(palette, color, {QPalette::ButtonText});
    button.setPalette(palette);
}

// The colour goes to every group, so it also replaces the dimmed Disabled text that setBackColor()
// prepared.
void setForeColor(QWidget& widget, quint32 stored)
{
    QPalette palette = widget.palette();
    const QColor color = designColor(stored);
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    widget.setPalette(palette);
}

// A size in pixels keeps text in step with the twip-based geometry whatever the screen's
// resolution: 8.25 points become 8.25 * 96 / 72 = 11 pixels.
QFont designFont(const FontDesign& design)
{
    QFont font(design.face);
    // The layouts were drawn at 96 dots per inch; keep text the size the layouts expect.
    font.setPixelSize(static_cast<int>(std::lround(design.points * 96.0 / 72.0)));
    font.setBold(design.bold);
    font.setItalic(design.italic);
    return font;
}

// The font shrinks one pixel at a time until the text fits on a single line in both width and
// height. At 8 pixels it stops even if the text is still too wide, so callers cannot count on a
// fit. A font that starts below 8 comes back at its own size.
QFont fontFitting(QFont font, const QString& text, const QSize& room)
{
    constexpr int smallestLegible = 8;
    // A desktop's font comes in points: it is made smaller in whole pixels like the design's.
    if (font.pixelSize() <= 0)
        font.setPixelSize(QFontInfo(font).pixelSize());
    auto fits = [&](const QFont& candidate) {
        const QFontMetrics metrics(candidate);
        return metrics.horizontalAdvance(text) <= room.width() && metrics.height() <= room.height();
    };
    while (!fits(font) && font.pixelSize() > smallestLegible)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

void installFontSubstitutes()
{
    QFont::insertSubstitutions(QStringLiteral("Lucida Sans"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial Black"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Comic Sans MS"), {QStringLiteral("Comic Neue"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Calisto MT"), {QStringLiteral("C059"), QStringLiteral("P052"), QStringLiteral("DejaVu Serif")});
    QFont::insertSubstitutions(QStringLiteral("News Gothic MT"), {QStringLiteral("Nimbus Sans Narrow"), QStringLiteral("URW Gothic"), QStringLiteral("DejaVu Sans Condensed")});
}

void applyDefaultFont()
{
    // Controls without a font of their own use the layouts' default face and size.
    QApplication::setFont(designFont({QStringLiteral("MS Sans Serif"), 8.25}));
}

Label* makeLabel(QWidget& parent, const LabelDesign& design)
{
    auto* label = new Label(&parent);
    label->setObjectName(design.name);
    label->setGeometry(design.place.toPixels());
    label->setText(design.caption);
    label->setAlignment(design.alignment);
    label->setWordWrap(design.wordWrap);
    // Back before fore: setBackColor() picks a black or white text colour, which the design's own
    // fore colour must then override.
    if (design.back)
        setBackColor(*label, *design.back);
    if (design.fore)
        setForeColor(*label, *design.fore);
    if (design.font)
        label->setFont(designFont(*design.font));
    if (design.border)
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Automatic sizing is set once the caption, font and frame are in place, since these decide
    // how much room the label needs.
    label->setAutoSize(design.autoSize);
    // A label at a fixed place keeps its size, so a new caption (the clock's, every second)
    // does not ask its window to lay itself out again.
    if (!design.autoSize)
        label->setFixedSize(label->size());
    placeBehindSiblings(*label);
    return label;
}

QPushButton* makeButton(QWidget& parent, const ButtonDesign& design)
{
    auto* button = new GraphicalButton(design.caption, &parent);
    button->setObjectName(design.name);
    button->setGeometry(design.place.toPixels());
    // Inside a QDialog, push buttons are auto-default unless told otherwise, and Enter could then
    // press one of them.
    button->setAutoDefault(false);
    // The palette colour and the flag go together. A design without a back colour keeps the
    // palette's button face.
    if (design.back) {
        setButtonBackColor(*button, *design.back);
        button->setShowsBackColor(true);
    }
    if (design.font)
        button->setFont(designFont(*design.font));
    button->setEnabled(design.enabled);
    placeBehindSiblings(*button);
    return button;
}

QComboBox* makeEditableCombo(QWidget& parent, const ComboDesign& design)
{
    auto* combo = new QComboBox(&parent);
    combo->setObjectName(design.name);
    combo->setGeometry(design.place.toPixels());
    // The combo must be editable before setEditText(), which has no effect on one that is not.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);  // typing never adds to the list
    combo->addItems(design.items);
    // Adding items to an empty combo selects the first one. Clearing the selection also clears the
    // edit text, so the initial text is set afterwards and can be one that is not in the list.
    combo->setCurrentIndex(-1);
    combo->setEditText(design.text);
    placeBehindSiblings(*combo);
    return combo;
}

// Lowering puts the widget at the bottom of its parent's stacking order. Each builder calls this
// for its new control, so where controls overlap the one created first stays on top.
void placeBehindSiblings(QWidget& widget)
{
    widget.lower();
}

} // namespace vellori
