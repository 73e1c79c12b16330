// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SystemInformationRegistry.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace vellori {

namespace {

// Key paths and value names are not case-sensitive, as in the registry.
bool same(const QString& left, const QString& right)
{
    return left.compare(right, Qt::CaseInsensitive) == 0;
}

RegistryValue storedText(const QString& text)
{
    QByteArray data = text.toLocal8Bit();
    data.append('\0');
    return RegistryValue{registryType::text, data};
}

} // namespace

const QStringList& systemInformationPrograms()
{
    // hardinfo is a system profiler like MSINFO32; the others show less but still the essentials.
    static const QStringList programs{QStringLiteral("hardinfo"), QStringLiteral("kinfocenter"),
                                      QStringLiteral("lshw-gtk"), QStringLiteral("cpu-x"),
                                      QStringLiteral("gnome-system-monitor")};
    return programs;
}

SystemInformationRegistry::SystemInformationRegistry(QStringList searchFolders)
    : searchFolders_(std::move(searchFolders))
{
}

// Both keys live under the one root there is.
std::optional<RegistryValue> SystemInformationRegistry::value(RegistryRoot, const QString& keyPath,
                                                              const QString& valueName) const
{
    const bool asksPath = same(keyPath, systemInformationKey) && same(valueName, systemInformationPathValue);
    const bool asksFolder = same(keyPath, sharedToolsLocationKey) && same(valueName, sharedToolsLocationValue);
    if (!asksPath && !asksFolder)
        return std::nullopt;
    const QString program = findProgram();
    if (program.isEmpty())
        return std::nullopt;
    return storedText(asksPath ? program : QFileInfo(program).absolutePath());
}

QString SystemInformationRegistry::findProgram() const
{
    for (const QString& name : systemInformationPrograms()) {
        const QString found = QStandardPaths::findExecutable(name, searchFolders_);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

} // namespace vellori
