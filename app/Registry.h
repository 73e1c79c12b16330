// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The registry as the program reads it: typed values under a root and a key path, and the
// reading of one value as text that the About window relies on.

#include <optional>
#include <QByteArray>
#include <QString>

namespace vellori {

enum class RegistryRoot { LocalMachine };

namespace registryType {
inline constexpr quint32 text = 1;    // REG_SZ
inline constexpr quint32 number = 4;  // REG_DWORD, little-endian
} // namespace registryType

struct RegistryValue {
    quint32 type = 0;
    QByteArray data;  // as stored: a text usually ends in its terminating NUL
};

class Registry {
public:
    virtual ~Registry() = default;
    // Nothing when the key cannot be opened or holds no such value.
    virtual std::optional<RegistryValue> value(RegistryRoot root, const QString& keyPath,
                                               const QString& valueName) const = 0;
};

// The most a value may hold and still be read.
inline constexpr int registryValueLimit = 1024;

// Reads a value into `result`: a text without its terminating NUL, a number in decimal
// digits; a value of any other type counts as read and leaves `result` as it was. A
// missing value, or one over the limit, empties `result` and returns false.
bool readKeyValue(const Registry& registry, RegistryRoot root, const QString& keyPath, const QString& valueName,
                  QString& result);

} // namespace vellori
