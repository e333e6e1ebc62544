#pragma once

#include "platform/workspace.h"

#include <QHash>
#include <QString>
#include <cstdint>

class DesktopEntryIndex;

// The workspace of an X11 desktop. The frontmost application is the EWMH active
// window (_NET_ACTIVE_WINDOW, trusted only while the window manager that set it is
// alive) mapped to its desktop entry through _GTK_APPLICATION_ID, WM_CLASS and the
// executable of _NET_WM_PID, looked up in the desktop-entry index it is given.
// Without an X connection (offscreen) there is none.
class X11Workspace : public Workspace
{
public:
    explicit X11Workspace(DesktopEntryIndex &entries);
    ~X11Workspace() override;

    FrontmostApplication frontmostApplication() override;
    std::optional<ApplicationBundle> bundleAt(const QUrl &url) override;
    std::optional<QUrl> urlForApplication(const QString &bundleIdentifier) override;
    bool openUrl(const QUrl &url) override;
    QIcon iconForFile(const QString &path) override;

    // What identifies the active window; none without an active window.
    struct WindowIdentity
    {
        uint32_t window = 0;
        QString gtkApplicationId;
        QString wmInstance;
        QString wmClass;
        qint64 pid = 0;                 // 0 when the window names none
        QString executableBaseName;     // of /proc/<pid>/exe; empty when unreadable
    };
    std::optional<WindowIdentity> activeWindow();

private:
    uint32_t atom(const char *name);

    DesktopEntryIndex &m_entries;
    QHash<QByteArray, uint32_t> m_atoms;
};
