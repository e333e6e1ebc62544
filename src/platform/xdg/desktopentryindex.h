#pragma once

#include "platform/workspace.h"
#include "platform/xdg/desktopentries.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <optional>

// The desktop entries of the XDG application folders, read once and kept: by id, by
// StartupWMClass, by id against a window class, by the program an Exec line starts,
// and by file. The folders are watched (each subfolder too, and a missing folder
// through its nearest existing parent, so a folder that appears later counts); after
// a change the next lookup reads them again. Built once by the application and given
// to whoever looks entries up; main thread only.
class DesktopEntryIndex : public QObject
{
    Q_OBJECT
public:
    explicit DesktopEntryIndex(QObject *parent = nullptr);
    ~DesktopEntryIndex() override;

    // Every application entry (Type=Application, not Hidden), folder by folder, in id order.
    QList<DesktopEntry> all();
    // The application entry of an id; the first folder that has the id decides.
    std::optional<DesktopEntry> byId(const QString &id);

    // The entry of a window: a GTK application id naming an entry, then StartupWMClass
    // (any case) against the WM_CLASS class, then the id (any case) against class or
    // instance, then the Exec program's base name against the executable's or the
    // instance. Within each rule the first entry in folder and id order wins.
    std::optional<DesktopEntry> forWindow(const QString &gtkApplicationId, const QString &wmInstance,
                                          const QString &wmClass, const QString &executableBaseName);

    // What a workspace answers for bundleAt and urlForApplication (see DesktopEntries).
    std::optional<ApplicationBundle> bundleForUrl(const QUrl &url);
    std::optional<QUrl> urlForId(const QString &id);

signals:
    // The folders changed; an open list of applications reads all() again.
    void changed();

private:
    void ensureFresh();
    void rebuild();
    void watchFolders(const QStringList &folders, const QStringList &subfolders);
    void folderChanged(const QString &path);
    void markStale();
    // The first application entry among two positions (-1: none).
    std::optional<DesktopEntry> firstOf(qsizetype a, qsizetype b) const;

    QFileSystemWatcher m_watcher;
    bool m_stale = true;
    // Every entry that claims its id (a Hidden one too), in folder and id order.
    QList<DesktopEntry> m_entries;
    QHash<QString, qsizetype> m_byId;
    QHash<QString, qsizetype> m_byPath;
    // Application entries only, the first of each key.
    QHash<QString, qsizetype> m_byWmClass;  // StartupWMClass, case-folded
    QHash<QString, qsizetype> m_byFoldedId; // id, case-folded
    QHash<QString, qsizetype> m_byProgram;  // the Exec program's base name
    // The application folders and subfolders watched for their entries, and each
    // missing application folder with the existing parent watched in its place.
    QSet<QString> m_contentFolders;
    QStringList m_subfolders;
    QHash<QString, QString> m_missing;
};
