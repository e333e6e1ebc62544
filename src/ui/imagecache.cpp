/*
 * Memoises workspace icon lookups by path: the first request for a path asks the workspace and
 * stores the answer, and later requests return the stored icon.
 */
#include "ui/imagecache.h"

#include "platform/workspace.h"

ImageCache::ImageCache(Workspace &workspace) : m_workspace(workspace) {}

QIcon ImageCache::icon(const QString &path)
{
    auto found = m_cache.constFind(path);
    if (found == m_cache.cend())
        found = m_cache.insert(path, m_workspace.iconForFile(path));
    return *found;
}
