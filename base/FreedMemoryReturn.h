// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Gives the heap memory freed during a burst of work back to the system once the program
// has been quiet for a while. The C library keeps freed memory for reuse; a program that
// sits idle for hours between sentences would hold it for nothing.

#include <chrono>
#include <QObject>
#include <QTimer>

namespace vellori {

class FreedMemoryReturn : public QObject {
    Q_OBJECT
public:
    explicit FreedMemoryReturn(std::chrono::milliseconds quiet, QObject* parent = nullptr);

    // Work happened: the memory goes back after the next quiet spell, counted from now.
    void workDone();

private:
    QTimer quiet_;
};

} // namespace vellori
