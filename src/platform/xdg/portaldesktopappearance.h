#pragma once

#include "platform/desktopappearance.h"

#include <QDBusConnection>
#include <QDBusVariant>

// The desktop's colour scheme from the XDG desktop portal: the setting
// "color-scheme" of "org.freedesktop.appearance" (0 no preference, 1 dark,
// 2 light), read once without waiting and followed through SettingChanged.
// No bus, no portal or no answer: no preference.
class PortalDesktopAppearance : public DesktopAppearance
{
    Q_OBJECT
public:
    // How long the first read may take; the bus's own default is 25 s.
    static constexpr int readTimeoutMs = 3000;

    explicit PortalDesktopAppearance(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                                     QObject *parent = nullptr);

    ColorSchemePreference colorSchemePreference() const override { return m_preference; }

    // The preference a portal value stands for: a uint, possibly wrapped in one or
    // two variants (older portals answer Read with a variant inside a variant).
    static ColorSchemePreference preferenceFromValue(const QVariant &value);

private slots:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void setPreference(ColorSchemePreference preference);

    QDBusConnection m_bus;
    ColorSchemePreference m_preference = ColorSchemePreference::none;
};
