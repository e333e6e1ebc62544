#pragma once

#include "platform/workspace.h"

#include <QList>

// A workspace for tests: the frontmost application is whatever the test set;
// bundles are read from real desktop entries; opened URLs are only recorded.
class MemoryWorkspace : public Workspace
{
public:
    void setFrontmostApplication(const FrontmostApplication &application) { m_frontmost = application; }
    const QList<QUrl> &openedUrls() const { return m_openedUrls; }

    FrontmostApplication frontmostApplication() override { return m_frontmost; }
    std::optional<ApplicationBundle> bundleAt(const QUrl &url) override;
    std::optional<QUrl> urlForApplication(const QString &bundleIdentifier) override;
    bool openUrl(const QUrl &url) override;

private:
    FrontmostApplication m_frontmost;
    QList<QUrl> m_openedUrls;
};
