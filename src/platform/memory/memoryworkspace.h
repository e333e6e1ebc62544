#pragma once

#include "platform/workspace.h"

#include <QList>
#include <QStringList>

// A workspace for tests: the frontmost application is whatever the test set;
// bundles and icons are read from real desktop entries; opened URLs and the
// paths whose icon was asked for are only recorded.
class MemoryWorkspace : public Workspace
{
public:
    void setFrontmostApplication(const FrontmostApplication &application) { m_frontmost = application; }
    const QList<QUrl> &openedUrls() const { return m_openedUrls; }
    const QStringList &iconRequests() const { return m_iconRequests; }

    FrontmostApplication frontmostApplication() override { return m_frontmost; }
    std::optional<ApplicationBundle> bundleAt(const QUrl &url) override;
    std::optional<QUrl> urlForApplication(const QString &bundleIdentifier) override;
    bool openUrl(const QUrl &url) override;
    QIcon iconForFile(const QString &path) override;

private:
    FrontmostApplication m_frontmost;
    QList<QUrl> m_openedUrls;
    QStringList m_iconRequests;
};
