// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramLauncher.h"

#include <QFileInfo>
#include <QProcess>

#include "base/PlatformError.h"

namespace vellori {

void QtProgramLauncher::launch(const QString& programFile)
{
    // The path goes to the system as one program name: a blank or a ";" in it is no command.
    if (programFile.isEmpty() || !QProcess::startDetached(programFile, {}))
        throw PlatformError("File not found: " + programFile.toStdString());
}

bool QtProgramLauncher::isOrdinaryFile(const QString& path) const
{
    const QFileInfo file(path);
    return file.exists() && file.isFile() && !file.isHidden();
}

} // namespace vellori
