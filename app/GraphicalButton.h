#pragma once
// A push button in the graphical style: it shows its back colour and wraps a caption that
// is wider than the button, as the layouts' narrow buttons expect.

#include <QPushButton>

namespace vellori {

class GraphicalButton final : public QPushButton {
    Q_OBJECT
public:
    GraphicalButton(const QString& caption, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vellori
