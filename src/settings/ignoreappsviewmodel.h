#pragma once

#include "core/systemapp.h"

#include <QAbstractListModel>
#include <QList>
#include <optional>

class AppPicker;
class Settings;
class SystemAppBridge;

// The ignored applications as the Ignore pane edits them: `apps` (one row each:
// the name, with the path and URL under roles of their own) and the selected one.
// Entries are the same application when their identifiers are equal.
//
// `apps` is what the stored strings of `ignoredApps` name now, in their order. The
// edits change the stored strings, never the list read through the bridge: that
// list has dropped the strings that do not resolve in this login, and writing it
// back would lose them.
class IgnoreAppsViewModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        identifierRole = Qt::UserRole + 1,
        pathRole,
        urlRole,
    };

    IgnoreAppsViewModel(Settings &settings, const SystemAppBridge &bridge, QObject *parent = nullptr);

    const QList<SystemApp> &apps() const { return m_apps; }
    const std::optional<SystemApp> &selectedApp() const { return m_selectedApp; }
    void setSelectedApp(const std::optional<SystemApp> &app);
    // The row of the selected entry; -1 when none is selected.
    int selectedRow() const;

    // Asks the picker for an application and adds it; a cancel, or a choice that
    // names no application, ends it without a change.
    void pickAndAddApp(AppPicker &picker);
    // Appends the entry and selects it; an entry already listed (even from another
    // folder) is only selected.
    void addApp(const SystemApp &app);
    // Removes the first entry with that identifier, and the first stored string
    // naming it. The selection moves to the next entry only when it was on the
    // removed one.
    void removeApp(const SystemApp &app);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

signals:
    // The selection changed to another application or to none.
    void selectedAppChanged();

private:
    int indexOf(const SystemApp &app) const;

    Settings &m_settings;
    const SystemAppBridge &m_bridge;
    QList<SystemApp> m_apps;
    std::optional<SystemApp> m_selectedApp;
};
