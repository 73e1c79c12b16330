// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Paints a word-wrapped label whose runs of blanks take up room and wrap like words, so
// that padding in a caption spaces its sentences apart as the layouts intend.

#include <QObject>
#include <QStringList>

class QFontMetrics;

namespace vellori {

class Label;

// The caption's lines at the given width: words and single blanks are laid greedily; a
// blank that does not fit ends the line and is dropped; a phrase that follows a run of
// blanks and fits a line is not split; a word too long for any line stands alone on one.
QStringList wrapKeepingBlanks(const QString& text, const QFontMetrics& metrics, int width);

class BlankKeepingPainter final : public QObject {
    Q_OBJECT
public:
    // From now on the label's caption is painted by this; the label owns it.
    static void install(Label& label);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit BlankKeepingPainter(Label& label);
    void paint();

    Label& label_;
};

} // namespace vellori
