// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A push button as the layouts draw it: in the graphical style flat in its back colour, and
// either way wrapping a caption wider than the button and showing its focus mark.

#include <QPushButton>

namespace vellori {

class GraphicalButton final : public QPushButton {
    Q_OBJECT
public:
    GraphicalButton(const QString& caption, QWidget* parent);

    // A graphical-style button has a back colour of its own; others keep the style's look.
    void setShowsBackColor(bool shows) { showsBackColor_ = shows; update(); }

    // The font the caption is drawn in: the button's own, made smaller where the caption
    // would not fit the button even wrapped.
    QFont captionFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect captionArea() const;

    bool showsBackColor_ = false;
};

} // namespace vellori
