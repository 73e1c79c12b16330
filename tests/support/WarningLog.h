// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The warnings a test provokes, kept for it to read: one line each, as the user would see them.

#include <QStringList>
#include <QtGlobal>

namespace vellori::testing {

// Warnings written while it lives.
class WarningLog {
public:
    WarningLog() { current_ = this; previous_ = qInstallMessageHandler(&record); }
    ~WarningLog() { qInstallMessageHandler(previous_); current_ = nullptr; }
    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;
    QStringList lines;

private:
    static void record(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtWarningMsg && current_)
            current_->lines.append(message);
    }
    static inline WarningLog* current_ = nullptr;
    QtMessageHandler previous_ = nullptr;
};

} // namespace vellori::testing
