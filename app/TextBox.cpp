// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TextBox.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace vellori {

QPlainTextEdit* makeTextBox(QWidget& parent, const TextBoxDesign& design)
{
    auto* box = new QPlainTextEdit(&parent);
    box->setObjectName(design.name);
    box->setGeometry(design.place.toPixels());
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves on to the next control, as in any dialog; Enter still starts a new line.
    box->setTabChangesFocus(true);
    box->setFocusPolicy(Qt::StrongFocus);
    if (design.back)
        setBackColor(*box, *design.back);
    if (design.fore)
        setForeColor(*box, *design.fore);
    if (design.font)
        box->setFont(designFont(*design.font));
    box->setPlainText(design.text);
    if (design.readOnly) {
        box->setReadOnly(true);
        box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    placeBehindSiblings(*box);
    return box;
}

QString typedText(const QPlainTextEdit& box)
{
    // toPlainText() would turn a no-break space into a plain one; the raw text keeps it and
    // only its paragraph separators need to become line breaks.
    QString text = box.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace vellori
