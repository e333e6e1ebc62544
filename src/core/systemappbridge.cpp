/*
 * Converts ignored-application records to and from their stored form, a fully encoded file URL, by
 * asking the workspace which bundle lives at a URL. The list conversions drop entries that do not
 * convert, so reading a stored list can return fewer records than were written, and each record
 * read back gets a fresh id. It also supplies the stored default list.
 */
#include "core/systemappbridge.h"

#include "platform/workspace.h"
#include "vocabulary/diagnostics.h"

namespace {

// Where the password manager's entry lives when it is installed the usual way;
// stored as the default when it cannot be found, so that installing it later
// makes the default take effect.
const QString fallbackDefaultIgnoredAppUrl =
    QStringLiteral("file:///usr/share/applications/org.gnome.seahorse.Application.desktop");

} // namespace

SystemAppBridge::SystemAppBridge(Workspace &workspace)
    : m_workspace(workspace)
{
}

std::optional<QString> SystemAppBridge::serialize(const std::optional<SystemApp> &app) const
{
    if (!app)
        return std::nullopt;
    return app->url.toString(QUrl::FullyEncoded);
}

std::optional<SystemApp> SystemAppBridge::deserialize(const std::optional<QString> &stored) const
{
    if (!stored)
        return std::nullopt;
    auto app = appAt(QUrl(*stored));
    if (!app)
        diagnostics::line(QStringLiteral("could not decode object '") + *stored + QStringLiteral("' into url"));
    return app;
}

QStringList SystemAppBridge::serializeList(const QList<SystemApp> &apps) const
{
    QStringList stored;
    stored.reserve(apps.size());
    for (const SystemApp &app : apps) {
        if (auto text = serialize(app))
            stored.append(*text);
    }
    return stored;
}

QList<SystemApp> SystemAppBridge::deserializeList(const QStringList &stored) const
{
    QList<SystemApp> apps;
    apps.reserve(stored.size());
    for (const QString &text : stored) {
        if (auto app = deserialize(text))
            apps.append(std::move(*app));
    }
    return apps;
}

std::optional<SystemApp> SystemAppBridge::appAt(const QUrl &url) const
{
    // Only valid local-file URLs are looked up. These, and bundles with an empty identifier, give
    // no record, because records compare by identifier alone.
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    const auto bundle = m_workspace.bundleAt(url);
    if (!bundle || bundle->bundleIdentifier.isEmpty())
        return std::nullopt;
    SystemApp app;
    app.id = QUuid::createUuid();
    app.name = bundle->displayName.value_or(QString());
    app.relativePath = url.path();
    app.bundleIdentifier = bundle->bundleIdentifier;
    app.url = url;
    return app;
}

QStringList SystemAppBridge::defaultIgnoredAppsStored() const
{
    // The location the workspace finds for the default application wins; otherwise the fixed
    // fallback URL is stored.
    if (const auto url = m_workspace.urlForApplication(defaultIgnoredAppIdentifier))
        return {url->toString(QUrl::FullyEncoded)};
    return {fallbackDefaultIgnoredAppUrl};
}
