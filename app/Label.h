// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A label as the windows use it: a caption whose real changes raise changed() before the
// setter returns, plain text only, and click and mouse up/down events.

#include <optional>
#include <QLabel>

namespace vellori {

class Label final : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent);

    QString caption() const { return text(); }
    void setCaption(const QString& caption);
    // Labels that size themselves grow or shrink to their text from the top-left.
    void setAutoSize(bool autoSize);
    // A fixed-size label whose captions must show whole on one line takes a smaller size
    // of its font for a caption that would not fit.
    void setShrinkToFit(const QFont& font);

signals:
    void changed();
    void clicked();
    void mouseDown();
    void mouseUp();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void fitCaption();
    bool paintsCaptionAlone(const QRect& dirty) const;
    QRect captionRect() const;

    bool autoSize_ = false;
    std::optional<QFont> fullSizeFont_;
    bool pressed_ = false;
};

} // namespace vellori
