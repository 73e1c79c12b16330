// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Modal message boxes with one OK button; tests replace them with a recorder.

#include <QList>
#include <QPointer>
#include <QString>

class QMessageBox;

namespace vellori {

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Returns when the user has dismissed the box.
    virtual void show(const QString& text, const QString& title) = 0;
    // Dismisses the open boxes of that title as their OK would (the ring's box, when the
    // ring is stopped from its notification).
    virtual void dismiss(const QString& title) = 0;
};

class QtMessageBoxes final : public MessageBoxes {
public:
    void show(const QString& text, const QString& title) override;
    void dismiss(const QString& title) override;

    // What every box of the program gets before it opens: room for its whole title in the
    // window manager's title bar, and a place clear of the boxes already open.
    void prepare(QMessageBox& box) const;
    // Runs a prepared box modally, counted among the open boxes while it is up.
    int run(QMessageBox& box);

private:
    QList<QPointer<QMessageBox>> open_;
};

// How wide a window must be for a window manager to show its title whole beside its
// buttons: the box's own text says nothing about that.
int widthForTitle(const QString& title);

} // namespace vellori
