/*
 * Opening a URL only records it and reports success; bundle and application lookups go to the
 * desktop entry helpers, and icons to the file icon helper after the path is recorded.
 */
#include "platform/memory/memoryworkspace.h"

#include "platform/xdg/desktopentries.h"
#include "platform/xdg/fileicons.h"

std::optional<ApplicationBundle> MemoryWorkspace::bundleAt(const QUrl &url)
{
    return DesktopEntries::bundleForUrl(url);
}

std::optional<QUrl> MemoryWorkspace::urlForApplication(const QString &bundleIdentifier)
{
    return DesktopEntries::urlForId(bundleIdentifier);
}

bool MemoryWorkspace::openUrl(const QUrl &url)
{
    m_openedUrls.append(url);
    return true;
}

QIcon MemoryWorkspace::iconForFile(const QString &path)
{
    m_iconRequests.append(path);
    return FileIcons::iconForFile(path);
}
