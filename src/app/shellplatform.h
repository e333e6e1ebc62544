#pragma once

#include "core/contextprovider.h"

#include <QStringList>
#include <functional>

class AlertPresenter;
class AppPicker;
class CompositorProbe;
class DesktopAppearance;
class EventPoster;
class EventPostingAccess;
class HotKeyRegistrar;
class KeyCodeMapping;
class KeyboardLayoutSource;
class LocalKeyMonitor;
class LoginItem;
class Pasteboard;
class PasteTarget;
class SettingsBackend;
class ShortcutKeyReader;
class SoundPlayer;
class StatusItem;
class Updater;
class WindowSystem;
class Workspace;

// The platform services the program runs on, as their roles: the desktop's in
// the program (DesktopPlatform), the in-memory ones in tests. The container
// takes them from here and nowhere else.
struct ShellPlatform
{
    Workspace &workspace;
    AlertPresenter &alerts;
    SettingsBackend &settingsBackend;
    EventPostingAccess &eventPostingAccess;
    KeyCodeMapping &keyCodeMapper;
    KeyboardLayoutSource &layoutSource;
    EventPoster &eventPoster;
    PasteTarget &pasteTarget;
    Pasteboard &pasteboard;
    HotKeyRegistrar &hotKeys;
    LocalKeyMonitor &keyMonitor;
    WindowSystem &windowSystem;
    StatusItem &statusItem;
    SoundPlayer &soundPlayer;
    Updater &updater;
    LoginItem &loginItem;
    CompositorProbe &compositorProbe;
    DesktopAppearance &desktopAppearance;
    // The Ignore pane's chooser of installed applications.
    AppPicker &appPicker;
    // Keys typed into the Key Bindings pane's recorders, as global shortcuts name them.
    ShortcutKeyReader &shortcutKeyReader;
    // Opens the history store (on first use, while the container is built).
    ContextProvider::Opener openStore;
    // Whether a global shortcut is held down right now: its key grab takes the
    // keyboard, which the application reads as losing the focus.
    std::function<bool()> isHotKeyHeld = [] { return false; };
    // The program's command line (the pasteboard for UI tests is chosen by it).
    QStringList arguments;
};
