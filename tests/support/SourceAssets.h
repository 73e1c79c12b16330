// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The source tree's assets, found through VELLORI_ASSETS, which ctest sets: read when the
// test runs, so that no clone's path is compiled in and a clone elsewhere on the machine
// compiles the tests from the compiler cache.

#include <gtest/gtest.h>
#include <QDir>
#include <QString>

namespace vellori::testing {

inline QString sourceAssets()
{
    const QString folder = qEnvironmentVariable("VELLORI_ASSETS");
    if (folder.isEmpty())
        ADD_FAILURE() << "VELLORI_ASSETS is not set: run the tests through ctest, which sets it";
    return folder;
}

// A file of the assets folder, or one beside it ("../dist/...").
inline QString sourceAsset(const QString& path)
{
    return QDir::cleanPath(QDir(sourceAssets()).filePath(path));
}

} // namespace vellori::testing
