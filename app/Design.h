// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns the windows' design values into Qt: twips, stored colours (0x00BBGGRR and system
// colours 0x800000NN), design fonts with installed substitutes, and control builders.

#include <optional>
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace vellori {

class Label;

inline constexpr int twipsPerPixel = 15;
int twipsToPixels(int twips);

struct Twips {
    int x = 0, y = 0, width = 0, height = 0;
    QRect toPixels() const;
};

QColor designColor(quint32 stored);
// The back colour, with text black or white, whichever reads better on it, until a fore
// colour is set.
void setBackColor(QWidget& widget, quint32 stored);
// A graphical-style button's face colour, with readable text on it.
void setButtonBackColor(QWidget& button, quint32 stored);
void setForeColor(QWidget& widget, quint32 stored);
// The contrast ratio of two colours, 1 to 21, as the accessibility guidelines define it.
double contrastRatio(const QColor& a, const QColor& b);
QColor readableTextColor(const QColor& back);

struct FontDesign {
    QString face;
    double points = 8.25;
    bool bold = false;
    bool italic = false;
};
QFont designFont(const FontDesign& design);
// The font at a smaller size where the text would not fit the room at its own: the
// substitute faces run wider than the design's. Never below a legible 8 pixels.
QFont fontFitting(QFont font, const QString& text, const QSize& room);
// Maps the design faces onto fonts that Debian ships; call once at start.
void installFontSubstitutes();
// Makes the design's default face and size the application font; call once at start.
void applyDefaultFont();

struct LabelDesign {
    QString name;
    QString caption;
    Twips place;
    std::optional<quint32> back;
    std::optional<quint32> fore;
    std::optional<FontDesign> font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool border = false;
    bool autoSize = false;
    bool wordWrap = true;
};
Label* makeLabel(QWidget& parent, const LabelDesign& design);

struct ButtonDesign {
    QString name;
    QString caption;
    Twips place;
    std::optional<quint32> back;  // a graphical-style button shows its back colour
    std::optional<FontDesign> font;
    bool enabled = true;
};
QPushButton* makeButton(QWidget& parent, const ButtonDesign& design);

struct ComboDesign {
    QString name;
    QString text;  // the initial text, which may be a placeholder outside the list
    QStringList items;
    Twips place;
};
QComboBox* makeEditableCombo(QWidget& parent, const ComboDesign& design);

// Controls created in their rows' order, front to back: each new one goes behind the rest.
void placeBehindSiblings(QWidget& widget);

} // namespace vellori
