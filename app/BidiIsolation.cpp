#include "app/BidiIsolation.h"

namespace vellori {

namespace {
constexpr char16_t leftToRightIsolate = 0x2066;
constexpr char16_t rightToLeftIsolate = 0x2067;
constexpr char16_t firstStrongIsolate = 0x2068;
constexpr char16_t popDirectionalIsolate = 0x2069;
} // namespace

QString isolatedTyped(const QString& typed)
{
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
