#pragma once

#include <QString>
#include <QVariant>
#include <optional>

// Raw storage of written settings (QSettings on Linux). Values come back as
// written in this process, or as strings after a restart; the typed layer converts.
class SettingsBackend
{
public:
    virtual ~SettingsBackend() = default;
    // None when the key was never written (or was removed).
    virtual std::optional<QVariant> value(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual void remove(const QString &key) = 0;
    virtual void sync() = 0;
};
