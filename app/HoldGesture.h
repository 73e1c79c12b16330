// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A button held down to uncover what lies under it, as the peek button is: any mouse button
// or Space holds it; the release, which reaches the uncovered widget once the button has
// hidden itself, ends the hold. The mouse's release is the uncovered widget's own mouse up.

#include <QObject>

class QWidget;

namespace vellori {

class HoldGesture final : public QObject {
    Q_OBJECT
public:
    HoldGesture(QWidget& button, QWidget& uncovered);

signals:
    void held();
    // Only for a hold by the keyboard; the uncovered widget reports its own mouse up.
    void keyReleased();
    // A modal box opened over the window during the hold: the box takes the release, so
    // the hold ends now rather than at some later click.
    void cancelled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Hold { None, Mouse, Keyboard };

    bool buttonEvent(QEvent& event);
    bool uncoveredEvent(QEvent& event);
    void cancel();

    QWidget& button_;
    QWidget& uncovered_;
    QWidget* window_;
    Hold hold_ = Hold::None;
};

} // namespace vellori
