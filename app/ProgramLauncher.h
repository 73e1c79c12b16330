// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starting a program file and testing for an ordinary file; tests use a fake.

#include <QString>

namespace vellori {

class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // Starts the program on its own, without a shell, and returns at once; throws
    // PlatformError when it cannot be started.
    virtual void launch(const QString& programFile) = 0;
    // A file that is there and is neither a folder nor hidden.
    virtual bool isOrdinaryFile(const QString& path) const = 0;
};

class QtProgramLauncher final : public ProgramLauncher {
public:
    void launch(const QString& programFile) override;
    bool isOrdinaryFile(const QString& path) const override;
};

} // namespace vellori
