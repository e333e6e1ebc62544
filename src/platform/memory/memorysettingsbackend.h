/*
 * Keeps settings in a hash keyed by name, so sync has nothing to write and does nothing.
 */
#pragma once

#include "platform/settingsbackend.h"

#include <QHash>

// Written settings kept in memory, for tests.
class MemorySettingsBackend : public SettingsBackend
{
public:
    std::optional<QVariant> value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;
    void sync() override {}

private:
    QHash<QString, QVariant> m_values;
};
