#include "platform/memory/memoryworkspace.h"

#include "platform/xdg/desktopentries.h"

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
