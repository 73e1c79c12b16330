// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Modal message boxes with one OK button; tests replace them with a recorder.

#include <QString>

namespace vellori {

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Returns when the user has dismissed the box.
    virtual void show(const QString& text, const QString& title) = 0;
};

class QtMessageBoxes final : public MessageBoxes {
public:
    void show(const QString& text, const QString& title) override;
};

} // namespace vellori
