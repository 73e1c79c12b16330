// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BidiIsolation.h"

#include <algorithm>

namespace vellori {

namespace {
constexpr char16_t leftToRightIsolate = 0x2066;
constexpr char16_t rightToLeftIsolate = 0x2067;
constexpr char16_t firstStrongIsolate = 0x2068;
constexpr char16_t popDirectionalIsolate = 0x2069;
// Only these can move text around them; plain left-to-right text is left exactly as typed.
bool canReorder(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar character) {
        switch (character.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return true;
        case QChar::DirL:
        case QChar::DirEN:
        case QChar::DirES:
        case QChar::DirET:
        case QChar::DirCS:
        case QChar::DirNSM:
        case QChar::DirBN:
        case QChar::DirB:
        case QChar::DirS:
        case QChar::DirWS:
        case QChar::DirON:
            return false;
        }
        return false;
    });
}

} // namespace

QString isolatedTyped(const QString& typed)
{
    if (!canReorder(typed))
        return typed;
    QString result;
    result.reserve(typed.size() + 2);
    result += QChar(firstStrongIsolate);
    int open = 0;
    for (const QChar character : typed) {
        switch (character.unicode()) {
        case leftToRightIsolate:
        case rightToLeftIsolate:
        case firstStrongIsolate:
            ++open;
            break;
        case popDirectionalIsolate:
            // An unmatched pop would close our isolate early.
            if (open == 0)
                continue;
            --open;
            break;
        }
        result += character;
    }
    // An isolate left open would take our closing pop for its own.
    result += QString(open, QChar(popDirectionalIsolate));
    result += QChar(popDirectionalIsolate);
    return result;
}

} // namespace vellori
