// SPDX-License-Identifier: GPL-3.0-or-later
// A label whose caption changes repaints only inside its frame, and draws its caption there
// exactly as QLabel would: the same pixels for every alignment, indent, margin, direction and
// wrap it can be given.

#include <gtest/gtest.h>
#include <QImage>
#include <QLabel>

#include "app/Label.h"

using namespace vellori;

namespace {

// Paints the app's Label and a plain QLabel the same way and compares the two images pixel by
// pixel. Each CaptionCase holds one set of label properties, dress applies it to either widget,
// and insidePainted renders just the contents rectangle onto a magenta canvas. The parameterised
// test then compares the canvases and checks that the centre is no longer magenta.
struct CaptionCase {
    const char* name;
    QString text;
    Qt::Alignment alignment;
    int frameStyle = QFrame::Panel | QFrame::Sunken;
    int margin = 0;
    // With a negative indent QLabel works out its own: none without a frame, otherwise one taken
    // from the font's width.
    int indent = -1;
    bool wordWrap = false;
    bool enabled = true;
};

// Takes the base class so that one routine sets up both widgets; a property set on only one could
// make the images differ for reasons other than the painting.
void dress(QLabel& label, const CaptionCase& c)
{
    label.setTextFormat(Qt::PlainText);
    label.setFixedSize(180, 60);
    label.setFrameStyle(c.frameStyle);
    label.setLineWidth(2);
    label.setAlignment(c.alignment);
    label.setMargin(c.margin);
    label.setIndent(c.indent);
    label.setWordWrap(c.wordWrap);
    label.setEnabled(c.enabled);
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, QColor(0xFF, 0xFF, 0x00));
    palette.setColor(QPalette::Window, QColor(0x00, 0x00, 0x80));
    label.setPalette(palette);
    label.setAutoFillBackground(true);
    QFont font = label.font();
    font.setPointSize(11);
    label.setFont(font);
    label.setText(c.text);
}

// What a repaint of the label's inside leaves on a canvas, as after a new caption.
QImage insidePainted(QLabel& label)
{
    QImage canvas(label.size(), QImage::Format_ARGB32_Premultiplied);
    // Neither palette colour set in dress is magenta, so pixels the label leaves alone stay
    // recognisable.
    canvas.fill(Qt::magenta);
    label.render(&canvas, QPoint(), QRegion(label.contentsRect()));
    return canvas;
}

class LabelCaption : public ::testing::TestWithParam<CaptionCase> {};

} // namespace

TEST_P(LabelCaption, RepaintedInsideItsFrameItLooksAsQLabelDrawsIt)
{
    const CaptionCase& c = GetParam();
    Label label(nullptr);
    QLabel reference;
    dress(label, c);
    dress(reference, c);

    const QImage drawn = insidePainted(label);
    const QImage expected = insidePainted(reference);
    EXPECT_EQ(drawn, expected);
    // Two untouched canvases would also be equal, so the comparison above needs this check beside
    // it.
    EXPECT_NE(drawn.pixelColor(label.contentsRect().center()), QColor(Qt::magenta)) << "nothing was painted";
}

// Fields are given by position, so a case must repeat the defaults before the one it changes:
// "disabled" spells out frame, margin 0, indent -1 and no wrap just to reach enabled = false.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelCaption,
    ::testing::Values(
        CaptionCase{"clock", "10:15:30 PM", Qt::AlignCenter},
        CaptionCase{"leftIndentedInFrame", "Date", Qt::AlignLeft | Qt::AlignVCenter},
        CaptionCase{"rightBottomWithMargin", "7:04:01 PM", Qt::AlignRight | Qt::AlignBottom, QFrame::Panel | QFrame::Sunken, 3},
        CaptionCase{"topLeftOwnIndent", "Alarm", Qt::AlignLeft | Qt::AlignTop, QFrame::Box | QFrame::Plain, 0, 6},
        CaptionCase{"rightToLeftText", QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"), Qt::AlignLeft | Qt::AlignVCenter},
        CaptionCase{"wrapped", "A reminder long enough to run onto a second line", Qt::AlignLeft | Qt::AlignTop, QFrame::Panel | QFrame::Sunken, 0, -1, true},
        CaptionCase{"tab", "Snooze\t5 minutes", Qt::AlignLeft | Qt::AlignVCenter},
        CaptionCase{"disabled", "12:00:00 AM", Qt::AlignCenter, QFrame::Panel | QFrame::Sunken, 0, -1, false, false}),
    [](const ::testing::TestParamInfo<CaptionCase>& info) { return std::string(info.param.name); });
