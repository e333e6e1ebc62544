#pragma once

#include "platform/settingsbackend.h"

#include <memory>

class QSettings;

// Written settings in an INI file. The default file is the user's XDG config
// location, named after the organisation and application names, which must be
// set before this is built.
class QSettingsBackend : public SettingsBackend
{
public:
    QSettingsBackend();
    explicit QSettingsBackend(const QString &iniPath);
    ~QSettingsBackend() override;

    std::optional<QVariant> value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;
    void sync() override;

    QString fileName() const;

private:
    void reportStatus() const;

    std::unique_ptr<QSettings> m_settings;
};
