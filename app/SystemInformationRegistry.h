// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The registry on Linux: it answers the two values that locate the System Information tool
// with a system-information program found on the PATH, and holds nothing else.

#include <QStringList>

#include "app/Registry.h"

namespace vellori {

// Where the About window looks for the System Information tool.
inline const QString systemInformationKey = QStringLiteral("SOFTWARE\\Shared Tools\\MSINFO");
inline const QString systemInformationPathValue = QStringLiteral("PATH");
inline const QString sharedToolsLocationKey = QStringLiteral("SOFTWARE\\Shared Tools Location");
inline const QString sharedToolsLocationValue = QStringLiteral("MSINFO");

// Graphical system-information programs that Debian ships, the closest match first.
const QStringList& systemInformationPrograms();

class SystemInformationRegistry final : public Registry {
public:
    // Searches the given folders, or the PATH when there are none.
    explicit SystemInformationRegistry(QStringList searchFolders = {});

    // "PATH" of the MSINFO key: the found program's full path. "MSINFO" of the Shared Tools
    // Location key: the folder it lies in, where the window then looks for the program by
    // its own name. Both are texts stored with their terminating NUL, as registry texts are.
    // The PATH is searched afresh on every read.
    std::optional<RegistryValue> value(RegistryRoot root, const QString& keyPath,
                                       const QString& valueName) const override;

private:
    QString findProgram() const;

    QStringList searchFolders_;
};

} // namespace vellori
