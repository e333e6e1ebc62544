/*
 * Holds the ignored applications as the pane shows them, together with the selected one, and keeps
 * the stored strings of ignoredApps in step. The rows are read once through the settings at
 * construction. After that, each add or remove changes m_apps through the model's insert and
 * remove notifications and then rewrites the stored string list. Entries match through SystemApp's
 * ==, so indexOf, the duplicate check and the selection all use the same sense of "the same app".
 */
#include "settings/ignoreappsviewmodel.h"

#include "core/settings.h"
#include "core/systemappbridge.h"
#include "platform/apppicker.h"

#include <algorithm>

IgnoreAppsViewModel::IgnoreAppsViewModel(Settings &settings, const SystemAppBridge &bridge, QObject *parent)
    : QAbstractListModel(parent)
    , m_settings(settings)
    , m_bridge(bridge)
    , m_apps(settings.get(SettingsKeys::ignoredApps))
{
}

void IgnoreAppsViewModel::setSelectedApp(const std::optional<SystemApp> &app)
{
    // Setting the same value again emits nothing, so a selection echoed back from the view ends
    // here.
    if (m_selectedApp == app)
        return;
    m_selectedApp = app;
    emit selectedAppChanged();
}

int IgnoreAppsViewModel::selectedRow() const
{
    return m_selectedApp ? indexOf(*m_selectedApp) : -1;
}

void IgnoreAppsViewModel::pickAndAddApp(AppPicker &picker)
{
    const std::optional<QUrl> url = picker.pick();
    // A cancelled pick changes nothing.
    if (!url)
        return;
    // A URL the bridge cannot resolve to an application is dropped silently.
    if (const std::optional<SystemApp> app = m_bridge.appAt(*url))
        addApp(*app);
}

void IgnoreAppsViewModel::addApp(const SystemApp &app)
{
    // A duplicate is not appended a second time; the entry already listed is selected instead.
    if (const int existing = indexOf(app); existing >= 0) {
        setSelectedApp(m_apps.at(existing));
        return;
    }
    // A row inserted at the end, announced so attached views add it.
    beginInsertRows({}, int(m_apps.size()), int(m_apps.size()));
    m_apps.append(app);
    endInsertRows();

    QStringList stored = m_settings.storedStrings(SettingsKeys::ignoredApps);
    // If the app cannot be serialized, the row is still shown but no stored string is added; the
    // list is written back either way.
    if (const std::optional<QString> text = m_bridge.serialize(app))
        stored.append(*text);
    m_settings.setStoredStrings(SettingsKeys::ignoredApps, stored);
    setSelectedApp(app);
}

void IgnoreAppsViewModel::removeApp(const SystemApp &app)
{
    const int row = indexOf(app);
    if (row < 0)
        return;
    // Read before the removal, because indexOf and the row change afterwards.
    const bool wasSelected = m_selectedApp == app;
    beginRemoveRows({}, row, row);
    m_apps.removeAt(row);
    endRemoveRows();

    if (wasSelected) {
        if (m_apps.isEmpty())
            setSelectedApp(std::nullopt);
        else
            setSelectedApp(m_apps.at(std::min(row, int(m_apps.size()) - 1)));
    }

    // Strings that name no application now never match: they stay.
    QStringList stored = m_settings.storedStrings(SettingsKeys::ignoredApps);
    // Each stored string is resolved in turn and compared with the app; only the first one that
    // matches is erased.
    const auto named = std::find_if(stored.begin(), stored.end(), [&](const QString &text) {
        const std::optional<SystemApp> resolved = m_bridge.appAt(QUrl(text));
        return resolved && *resolved == app;
    });
    if (named == stored.end())
        return;
    stored.erase(named);
    m_settings.setStoredStrings(SettingsKeys::ignoredApps, stored);
}

int IgnoreAppsViewModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: no index has children.
    return parent.isValid() ? 0 : int(m_apps.size());
}

QVariant IgnoreAppsViewModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end return an empty variant instead of reading outside the list.
    if (!index.isValid() || index.row() >= m_apps.size())
        return {};
    const SystemApp &app = m_apps.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return app.name;
    case identifierRole:
        return app.bundleIdentifier;
    case pathRole:
        return app.relativePath;
    case urlRole:
        return app.url;
    default:
        return {};
    }
}

int IgnoreAppsViewModel::indexOf(const SystemApp &app) const
{
    // The first entry equal to the app, or -1 when there is none.
    const auto found = std::find(m_apps.cbegin(), m_apps.cend(), app);
    return found == m_apps.cend() ? -1 : int(found - m_apps.cbegin());
}
