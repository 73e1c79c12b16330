// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Registry.h"

namespace vellori {

namespace {

// A stored text may or may not carry its terminating NUL; only that one is dropped.
QByteArray withoutTerminator(const QByteArray& data)
{
    if (!data.isEmpty() && data.back() == '\0')
        return data.left(data.size() - 1);
    return data;
}

// Little-endian, so the high bytes a trimmed NUL took away were zero anyway.
quint32 numberOf(const QByteArray& data)
{
    quint32 number = 0;
    for (int index = std::min<int>(data.size(), 4) - 1; index >= 0; --index)
        number = (number << 8) | static_cast<quint8>(data.at(index));
    return number;
}

} // namespace

bool readKeyValue(const Registry& registry, RegistryRoot root, const QString& keyPath, const QString& valueName,
                  QString& result)
{
    const std::optional<RegistryValue> value = registry.value(root, keyPath, valueName);
    if (!value || value->data.size() > registryValueLimit) {
        result.clear();
        return false;
    }
    const QByteArray data = withoutTerminator(value->data);
    switch (value->type) {
    case registryType::text:
        result = QString::fromLocal8Bit(data);
        break;
    case registryType::number:
        result = QString::number(numberOf(data));
        break;
    }
    return true;
}

} // namespace vellori
