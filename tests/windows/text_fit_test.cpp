// SPDX-License-Identifier: GPL-3.0-or-later
// Texts show whole within their controls with the fonts the program installs: the design's
// faces are replaced by wider ones, so each is measured as drawn.

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>

#include "WindowFixture.h"
#include "app/Design.h"
#include "app/Label.h"
#include "windows/Alarm.h"
#include "windows/Intro.h"
#include "windows/Main_alrm.h"
#include "windows/Note.h"
#include "windows/Remind.h"

namespace vellori::testing {
namespace {

class TextFit : public WindowFixture {
protected:
    TextFit()
    {
        installFontSubstitutes();
        applyDefaultFont();
    }

    Label& label(Form& form, const char* name)
    {
        return *form.window().client().findChild<Label*>(QString::fromLatin1(name));
    }
    static int widthOf(const QWidget& widget, const QString& text)
    {
        return widget.fontMetrics().horizontalAdvance(text);
    }
};

TEST_F(TextFit, TheSplashTitleReadsAsOneWordWithItsMark)
{
    Intro& intro = forms.intro();
    intro.show();
    const QImage image = intro.window().client().grab().toImage();
    const QColor white(Qt::white);
    // Columns with ink along the title's line, from the name's start to the mark's end.
    const int top = label(intro, "Label1").y();
    const int bottom = top + label(intro, "Label1").height();
    std::vector<int> inked;
    for (int x = label(intro, "Label1").x(); x < image.width(); ++x)
        for (int y = top; y < bottom; ++y)
            if (image.pixelColor(x, y) != white) {
                inked.push_back(x);
                break;
            }
    ASSERT_FALSE(inked.empty());
    int widestGap = 0;
    for (size_t i = 1; i < inked.size(); ++i)
        widestGap = std::max(widestGap, inked[i] - inked[i - 1] - 1);
    EXPECT_LE(widestGap, 6) << "a gap inside \"Vellori (R)\"";
    const Label& mark = label(intro, "Label6");
    EXPECT_LE(mark.x() + mark.width(), image.width());
    EXPECT_LE(mark.x() - (label(intro, "Label3").x() + widthOf(label(intro, "Label3"), "lori")), 6);
}

TEST_F(TextFit, FixedLabelsShowTheirWholeCaptionOnOneLine)
{
    Label& address = label(forms.intro(), "Label5");
    EXPECT_LE(widthOf(address, address.caption()), address.contentsRect().width());
    Label& indicator = forms.mainAlrm().Label8();
    for (const QString& caption : {QStringLiteral("Alarm Not Set"), QStringLiteral("12:59:59 PM"), QStringLiteral("10:00:00 AM")}) {
        indicator.setCaption(caption);
        EXPECT_FALSE(indicator.wordWrap());
        EXPECT_LE(widthOf(indicator, caption), indicator.contentsRect().width()) << caption.toStdString();
        EXPECT_LE(indicator.fontMetrics().height(), indicator.contentsRect().height());
        EXPECT_GE(indicator.font().pixelSize(), 8);
    }
}

TEST_F(TextFit, SelectorPlaceholdersShowWhole)
{
    forms.alarm().show();
    forms.remind().show();
    for (QComboBox* selector : {&forms.alarm().Combo1(), &forms.alarm().Combo2(), &forms.alarm().Combo3(),
                                &forms.remind().Combo4(), &forms.remind().Combo5(), &forms.remind().Combo6()}) {
        const QLineEdit& field = *selector->lineEdit();
        // The field keeps two pixels each side and room for the cursor.
        EXPECT_LE(widthOf(field, field.text()), field.width() - 5)
            << selector->objectName().toStdString() << " \"" << field.text().toStdString() << "\"";
    }
}

TEST_F(TextFit, BothLinesOfTheNotesSignatureShow)
{
    forms.note().show();
    QPlainTextEdit& signature = forms.note().Text2();
    const QTextBlock secondLine = signature.document()->findBlockByNumber(1);
    ASSERT_TRUE(secondLine.text().startsWith("Mail:"));
    QAbstractTextDocumentLayout& layout = *signature.document()->documentLayout();
    const qreal bottom = signature.document()->documentMargin() +
                         layout.blockBoundingRect(signature.document()->firstBlock()).height() +
                         layout.blockBoundingRect(secondLine).height();
    EXPECT_LE(bottom, signature.viewport()->height());
    EXPECT_LE(widthOf(signature, secondLine.text()), signature.viewport()->width());
}

} // namespace
} // namespace vellori::testing
