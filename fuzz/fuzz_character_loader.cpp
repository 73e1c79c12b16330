// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the character file parser: it may refuse them with
// PlatformError, and must never crash, hang or run out of memory.
#include <cstddef>
#include <cstdint>
#include <QDir>
#include <QGuiApplication>

#include "base/PlatformError.h"
#include "character/engine/CharacterParser.h"

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet);  // Qt Svg complains about every broken document
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        vellori::CharacterParser::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                                        QDir(QStringLiteral(VELLORI_FUZZ_ASSETS)));
    } catch (const vellori::PlatformError&) {
        // Refused with a message: exactly what a bad file should get.
    }
    return 0;
}
