// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one place that finds the program's data files (the character file, the alarm sound,
// the pictures): an override, the data installed beside the program (../share/vellori from
// its binary), and, for a program run from its own build folder only, the source tree's
// assets.

#include <QString>
#include <QStringList>

namespace vellori {

struct DataFolders {
    QString overridden;     // $VELLORI_ASSETS
    QString programFolder;  // the folder of the running binary
    QString buildFolder;    // where the program was built
    QString sourceAssets;   // the source tree's assets folder

    static DataFolders current();

    QString installed() const;
    bool runsFromBuildFolder() const;
    // The folders to search, in order.
    QStringList searchPath() const;
    // `name` in the first folder that holds it; where none does, its installed place, so
    // that whoever opens it reports it missing there.
    QString filePath(const QString& name) const;
};

} // namespace vellori
