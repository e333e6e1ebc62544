/*
 * Follows the portal's colour-scheme setting. The constructor subscribes to SettingChanged and
 * starts an asynchronous Read, and both the reply and later signals pass through
 * preferenceFromValue into setPreference, which emits colorSchemePreferenceChanged only when the
 * value changes. With no bus connection neither happens and the preference stays none.
 */
#include "platform/xdg/portaldesktopappearance.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString group = QStringLiteral("org.freedesktop.appearance");
const QString key = QStringLiteral("color-scheme");

} // namespace

PortalDesktopAppearance::PortalDesktopAppearance(const QDBusConnection &bus, QObject *parent)
    : DesktopAppearance(parent), m_bus(bus)
{
    if (!m_bus.isConnected())
        return;
    // Subscribed before the read, so a change made meanwhile is not lost.
    m_bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                  SLOT(settingChanged(QString, QString, QDBusVariant)));

    // Read, not ReadOne: every portal version has it.
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    call << group << key;
    // The watcher is a child of this object and deletes itself once the reply arrives or the call
    // times out after readTimeoutMs.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, readTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        // An error reply, such as a timeout or a missing portal, leaves the preference as it is.
        if (!reply.isError())
            setPreference(preferenceFromValue(reply.value().variant()));
    });
}

PortalDesktopAppearance::ColorSchemePreference PortalDesktopAppearance::preferenceFromValue(const QVariant &value)
{
    QVariant inner = value;
    // At most three variant layers are unwrapped; a value nested deeper is still a QDBusVariant
    // and so counts as no preference.
    for (int depth = 0; depth < 3 && inner.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        inner = inner.value<QDBusVariant>().variant();
    // Only a uint is read; a signed number or any other type gives none rather than being
    // converted.
    if (inner.metaType() != QMetaType::fromType<uint>())
        return ColorSchemePreference::none;
    switch (inner.toUInt()) {
    case 1: return ColorSchemePreference::dark;
    case 2: return ColorSchemePreference::light;
    default: return ColorSchemePreference::none;
    }
}

void PortalDesktopAppearance::settingChanged(const QString &changedGroup, const QString &changedKey,
                                             const QDBusVariant &value)
{
    // Every other portal setting arrives through the same signal and is ignored.
    if (changedGroup == group && changedKey == key)
        setPreference(preferenceFromValue(value.variant()));
}

void PortalDesktopAppearance::setPreference(ColorSchemePreference preference)
{
    // An unchanged value emits nothing, so a Read reply repeating what a signal already set stays
    // silent.
    if (m_preference == preference)
        return;
    m_preference = preference;
    emit colorSchemePreferenceChanged();
}
