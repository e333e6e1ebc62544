/*
 * Owns the Linux implementation of each platform service, each in a unique_ptr made by the
 * constructor, and hands them out together as abstract references through platform(). The X11
 * paste target is the one concrete service also reachable on its own. Members are built in the
 * order declared and destroyed in reverse, so the order below is what the constructor's
 * dependencies rely on.
 */
#pragma once

#include "app/shellplatform.h"
#include "core/settings.h"

#include <QByteArray>
#include <memory>

// Declared only: the concrete X11, XDG and Qt headers stay in the source file, where the
// destructor is defined.
class DeferredAppPicker;
class AutostartLoginItem;
class QtShortcutKeyReader;
class PortalDesktopAppearance;
class X11CompositorProbe;
class DesktopEntryIndex;
class FeedUpdater;
class MessageBoxAlertPresenter;
class NetworkFeedFetcher;
class QSettingsBackend;
class SoundEffectPlayer;
class SystemTrayStatusItem;
class X11HotKeyRegistrar;
class X11Pasteboard;
class X11PasteTarget;
class X11WindowSystem;
class X11Workspace;
class XkbKeyboardLayoutSource;
class XkbKeyCodeMapper;
class XTestEventPoster;
class XTestEventPostingAccess;
class QtLocalKeyMonitor;

// The Linux desktop under the program: X11 for the clipboard, keys, windows
// and the active application, Qt for alerts, the tray, sounds, settings and the
// store, XDG for desktop entries and the login item. Built after QApplication.
class DesktopPlatform
{
public:
    DesktopPlatform();
    ~DesktopPlatform();

    ShellPlatform platform();

    X11PasteTarget &pasteTarget() const { return *m_pasteTarget; }

private:
    // The X11 display name, set before any of the services that are given it.
    QByteArray m_display;
    std::unique_ptr<DesktopEntryIndex> m_desktopEntries;
    std::unique_ptr<X11Workspace> m_workspace;
    std::unique_ptr<MessageBoxAlertPresenter> m_alerts;
    std::unique_ptr<QSettingsBackend> m_settingsBackend;
    std::unique_ptr<XTestEventPostingAccess> m_eventPostingAccess;
    std::unique_ptr<XkbKeyCodeMapper> m_keyCodeMapper;
    std::unique_ptr<XkbKeyboardLayoutSource> m_layoutSource;
    std::unique_ptr<XTestEventPoster> m_eventPoster;
    std::unique_ptr<X11PasteTarget> m_pasteTarget;
    std::unique_ptr<X11Pasteboard> m_pasteboard;
    std::unique_ptr<X11HotKeyRegistrar> m_hotKeys;
    std::unique_ptr<QtLocalKeyMonitor> m_keyMonitor;
    std::unique_ptr<X11WindowSystem> m_windowSystem;
    std::unique_ptr<SystemTrayStatusItem> m_statusItem;
    std::unique_ptr<SoundEffectPlayer> m_soundPlayer;
    std::unique_ptr<NetworkFeedFetcher> m_feedFetcher;
    std::unique_ptr<FeedUpdater> m_updater;
    std::unique_ptr<AutostartLoginItem> m_loginItem;
    std::unique_ptr<X11CompositorProbe> m_compositorProbe;
    std::unique_ptr<PortalDesktopAppearance> m_desktopAppearance;
    std::unique_ptr<DeferredAppPicker> m_appPicker;
    std::unique_ptr<QtShortcutKeyReader> m_shortcutKeyReader;
};
