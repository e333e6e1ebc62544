#pragma once

#include "core/systemapp.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Workspace;

// Stored form of ignored applications: the absolute string of the bundle's
// file URL. Reading one that no longer names an application bundle writes
// "could not decode object '<string>' into url" and gives none.
class SystemAppBridge
{
public:
    explicit SystemAppBridge(Workspace &workspace);

    std::optional<QString> serialize(const std::optional<SystemApp> &app) const;
    std::optional<SystemApp> deserialize(const std::optional<QString> &stored) const;

    QStringList serializeList(const QList<SystemApp> &apps) const;
    QList<SystemApp> deserializeList(const QStringList &stored) const;

    // Builds a record for the bundle at a URL (the Ignore pane's add action uses this too).
    std::optional<SystemApp> appAt(const QUrl &url) const;

    // The desktop's password manager, in stored form: the default ignored list.
    QStringList defaultIgnoredAppsStored() const;

    static inline const QString defaultIgnoredAppIdentifier = QStringLiteral("org.gnome.seahorse.Application");

private:
    Workspace &m_workspace;
};
