/*
 * Caches one scan of the application folders and answers lookups by id, path, window class and
 * program name from hashes of positions into that list. A file system watcher covers the folders
 * and their subfolders, and covers the nearest existing parent of any missing folder. A relevant
 * change marks the cache stale and emits changed, and the next query rebuilds it through
 * ensureFresh. Each hash keeps the first entry for its key in scan order, so lookups respect
 * folder priority.
 */
#include "platform/xdg/desktopentryindex.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The nearest folder of a path that exists (the file system root at worst).
QString nearestExisting(const QString &path)
{
    QString folder = QDir::cleanPath(path);
    // Example: for "/a/b/c" with only "/a" present, climbs to "/a"; the root is its own parent,
    // which ends the loop.
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    return folder;
}

QString folded(const QString &text)
{
    return text.toCaseFolded();
}

} // namespace

DesktopEntryIndex::DesktopEntryIndex(QObject *parent)
    : QObject(parent)
{
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &DesktopEntryIndex::folderChanged);
}

DesktopEntryIndex::~DesktopEntryIndex() = default;

void DesktopEntryIndex::ensureFresh()
{
    if (m_stale)
        rebuild();
}

void DesktopEntryIndex::rebuild()
{
    // Cleared before scanning, so a change reported after this point marks the new index stale
    // again.
    m_stale = false;
    // Watched before they are read: a file that comes during the scan is seen next time.
    const QStringList folders = DesktopEntries::applicationDirs();
    // The first call keeps the previous subfolders watched during the scan; the second adds the
    // subfolders this scan found and drops those it no longer has.
    watchFolders(folders, m_subfolders);
    m_entries = DesktopEntries::scan(&m_subfolders);
    watchFolders(folders, m_subfolders);

    m_byId.clear();
    m_byPath.clear();
    m_byWmClass.clear();
    m_byFoldedId.clear();
    m_byProgram.clear();
    // Keeps the lowest position for each key; empty keys, such as a missing StartupWMClass, are
    // never indexed.
    const auto first = [](QHash<QString, qsizetype> &map, const QString &key, qsizetype position) {
        if (!key.isEmpty() && !map.contains(key))
            map.insert(key, position);
    };
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const DesktopEntry &entry = m_entries.at(i);
        first(m_byId, entry.id, i);
        first(m_byPath, entry.filePath, i);
        // Hidden and non-Application entries stay reachable by id and path, so they mask later
        // folders, but they get no window keys.
        if (!DesktopEntries::isApplication(entry))
            continue;
        first(m_byWmClass, folded(entry.startupWMClass), i);
        first(m_byFoldedId, folded(entry.id), i);
        first(m_byProgram, DesktopEntries::execProgramName(entry.exec), i);
    }
}

void DesktopEntryIndex::watchFolders(const QStringList &folders, const QStringList &subfolders)
{
    // The wanted set is rebuilt each call; the watcher is then changed only by the difference, so
    // unchanged paths stay watched.
    m_missing.clear();
    m_contentFolders.clear();
    QStringList wanted;
    for (const QString &folder : folders) {
        if (QFileInfo(folder).isDir()) {
            m_contentFolders.insert(folder);
            wanted.append(folder);
        } else {
            const QString parent = nearestExisting(folder);
            m_missing.insert(folder, parent);
            wanted.append(parent);
        }
    }
    for (const QString &subfolder : subfolders) {
        m_contentFolders.insert(subfolder);
        wanted.append(subfolder);
    }
    wanted.removeDuplicates();

    const QStringList watched = m_watcher.directories();
    QStringList gone;
    for (const QString &path : watched) {
        if (!wanted.contains(path))
            gone.append(path);
    }
    if (!gone.isEmpty())
        m_watcher.removePaths(gone);
    QStringList added;
    for (const QString &path : std::as_const(wanted)) {
        if (!watched.contains(path))
            added.append(path);
    }
    if (!added.isEmpty())
        m_watcher.addPaths(added);
}

void DesktopEntryIndex::folderChanged(const QString &path)
{
    // While already stale, further changes are ignored, so changed fires once per rebuild.
    if (m_stale)
        return;
    if (m_contentFolders.contains(path)) {
        markStale();
        return;
    }
    // A parent watched for a missing folder changes for all sorts of reasons: only a
    // step toward that folder appearing counts.
    for (auto it = m_missing.cbegin(); it != m_missing.cend(); ++it) {
        // Counts only when the nearest existing ancestor moved deeper: watching ".local" for a
        // missing ".local/share/applications", creating "share" counts, and an unrelated change
        // does not.
        if (it.value() == path && nearestExisting(it.key()) != path) {
            markStale();
            return;
        }
    }
}

void DesktopEntryIndex::markStale()
{
    m_stale = true;
    emit changed();
}

QList<DesktopEntry> DesktopEntryIndex::all()
{
    ensureFresh();
    // Returns a copy, which later rebuilds do not alter.
    QList<DesktopEntry> applications = m_entries;
    applications.removeIf([](const DesktopEntry &entry) { return !DesktopEntries::isApplication(entry); });
    return applications;
}

std::optional<DesktopEntry> DesktopEntryIndex::byId(const QString &id)
{
    ensureFresh();
    const auto found = m_byId.constFind(id);
    // An id claimed by a Hidden entry gives none, because the earlier folder masks the later ones.
    if (found == m_byId.cend() || !DesktopEntries::isApplication(m_entries.at(*found)))
        return std::nullopt;
    return m_entries.at(*found);
}

std::optional<DesktopEntry> DesktopEntryIndex::firstOf(qsizetype a, qsizetype b) const
{
    // -1 means no match; the smaller position wins, so a=3, b=5 gives 3 and a=-1, b=5 gives 5.
    const qsizetype first = a < 0 ? b : (b < 0 ? a : std::min(a, b));
    if (first < 0)
        return std::nullopt;
    return m_entries.at(first);
}

std::optional<DesktopEntry> DesktopEntryIndex::forWindow(const QString &gtkApplicationId, const QString &wmInstance,
                                                         const QString &wmClass, const QString &executableBaseName)
{
    ensureFresh();
    // A GTK application names its entry outright; the WM_CLASS guesses come after.
    if (!gtkApplicationId.isEmpty()) {
        if (auto entry = byId(gtkApplicationId))
            return entry;
    }
    const auto position = [](const QHash<QString, qsizetype> &map, const QString &key) {
        return key.isEmpty() ? qsizetype(-1) : map.value(key, -1);
    };
    // StartupWMClass is matched case-folded against the window class.
    if (auto entry = firstOf(position(m_byWmClass, folded(wmClass)), -1))
        return entry;
    // Next, an application whose id equals the class or the instance, case-folded; the one earlier
    // in the scan wins.
    if (auto entry = firstOf(position(m_byFoldedId, folded(wmClass)), position(m_byFoldedId, folded(wmInstance))))
        return entry;
    // Last, the program Exec starts, matched exactly (not folded) against the executable name or
    // the instance.
    return firstOf(position(m_byProgram, executableBaseName), position(m_byProgram, wmInstance));
}

std::optional<ApplicationBundle> DesktopEntryIndex::bundleForUrl(const QUrl &url)
{
    if (url.isValid() && url.isLocalFile()) {
        ensureFresh();
        // The path is cleaned to compare with the stored absolute path; a miss falls through to a
        // direct read of the file.
        const auto found = m_byPath.constFind(QDir::cleanPath(url.toLocalFile()));
        if (found != m_byPath.cend()) {
            // Read before: the same answer as reading the file, without reading it.
            const DesktopEntry &entry = m_entries.at(*found);
            if (!DesktopEntries::isApplication(entry))
                return std::nullopt;
            ApplicationBundle bundle;
            bundle.bundleIdentifier = entry.id;
            if (!entry.name.isEmpty())
                bundle.displayName = entry.name;
            bundle.iconName = entry.icon;
            return bundle;
        }
    }
    // A file the index does not hold (outside the folders, or masked by an earlier one).
    return DesktopEntries::bundleForUrl(url);
}

std::optional<QUrl> DesktopEntryIndex::urlForId(const QString &id)
{
    const auto entry = byId(id);
    if (!entry)
        return std::nullopt;
    return QUrl::fromLocalFile(entry->filePath);
}
