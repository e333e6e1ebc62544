/*
 * Keeps settings in an INI file through one owned QSettings, either at the user-scope default
 * location or at a given path. The file's status is logged after opening and after each sync().
 * Pending writes are flushed by sync() and by the destructor.
 */
#include "platform/qt/qsettingsbackend.h"

#include "vocabulary/diagnostics.h"

#include <QCoreApplication>
#include <QSettings>

QSettingsBackend::QSettingsBackend()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QCoreApplication::organizationName(),
                                             QCoreApplication::applicationName()))
{
    reportStatus();
}

QSettingsBackend::QSettingsBackend(const QString &iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
    reportStatus();
}

QSettingsBackend::~QSettingsBackend()
{
    // Flushes writes made since the last sync() so they are not lost when the backend goes away.
    m_settings->sync();
}

std::optional<QVariant> QSettingsBackend::value(const QString &key) const
{
    // contains() decides "written": a value QSettings cannot express (an empty
    // list is "@Invalid()") is still a written value.
    if (!m_settings->contains(key))
        return std::nullopt;
    return m_settings->value(key);
}

void QSettingsBackend::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
}

void QSettingsBackend::remove(const QString &key)
{
    m_settings->remove(key);
}

void QSettingsBackend::sync()
{
    m_settings->sync();
    // The status is checked after syncing so a failed write is logged too.
    reportStatus();
}

QString QSettingsBackend::fileName() const
{
    return m_settings->fileName();
}

void QSettingsBackend::reportStatus() const
{
    // No error stays silent; access and format problems are logged with the file name, and use
    // continues either way.
    switch (m_settings->status()) {
    case QSettings::NoError:
        break;
    case QSettings::AccessError:
        diagnostics::line(QStringLiteral("could not access settings file ") + m_settings->fileName());
        break;
    case QSettings::FormatError:
        diagnostics::line(QStringLiteral("settings file ") + m_settings->fileName()
                          + QStringLiteral(" is malformed; unreadable lines are ignored"));
        break;
    }
}
