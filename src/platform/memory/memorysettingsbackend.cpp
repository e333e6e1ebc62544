/*
 * A missing key answers none, unlike a key stored with an empty value; setValue overwrites, and
 * removing an absent key does nothing.
 */
#include "platform/memory/memorysettingsbackend.h"

std::optional<QVariant> MemorySettingsBackend::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

void MemorySettingsBackend::setValue(const QString &key, const QVariant &value)
{
    m_values.insert(key, value);
}

void MemorySettingsBackend::remove(const QString &key)
{
    m_values.remove(key);
}
