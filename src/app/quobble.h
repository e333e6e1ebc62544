#pragma once

#include "app/shellplatform.h"
#include "core/permissionsmanager.h"
#include "onboarding/gettingstartedhost.h"

#include <QObject>
#include <memory>

class ApplicationPalette;
class AudioManager;
class BundleResources;
class BundleProvider;
class ClipboardManager;
class ClipboardViewModel;
class DialogManager;
class ImageCache;
class MemoryPasteboardRegistry;
class Notifications;
class SearchManager;
class SearchViewModel;
class Settings;
class SnipwiseManager;
class StatusBarManager;
class SystemAppBridge;
class WindowManager;
class WindowManagerForwarder;

// The program's services, each built once, in the order the members are
// declared (each gets only those built before it), and started by start(): at
// the first launch the Getting Started window alone, otherwise the running
// program (tray item, clipboard poll, the show-history hot key, update checks).
// A normal launch shows the tray item while they are built, once the store is
// open. No window is built with them: each is built when first needed, the
// history window on the turn of the loop after the start.
//
// Built after QApplication and destroyed before it, by main. Tests build it on
// the in-memory platform.
class Quobble : public QObject, public GettingStartedHost
{
    Q_OBJECT
public:
    // The environment switch of the start-up, storage and search lines for tests and benchmarks.
    static constexpr const char *qaVariable = "QUOBBLE_QA";

    explicit Quobble(const ShellPlatform &platform, QObject *parent = nullptr);
    ~Quobble() override;

    // The one container of the process (null before it is built and after it is gone).
    static Quobble *shared();

    // First launch: Getting Started. Otherwise (once per process) the running
    // program; the stored history is wiped then unless persistHistory is on.
    void start() override;
    bool isRunning() const override { return m_running; }

    // The activate hot key's release: shows or hides the history window.
    void handleActivateHotKey();
    // Another start of the program asked for the history.
    void showHistoryOnRequest();
    // What the end of Getting Started does, step by step.
    void clearFirstLaunch() override;
    void closeGettingStartedWindow() override;
    void showAppWindow() override;

    // Commits the store; on failure one line, and the program goes on ending.
    void saveContext();
    void quitApp() override;

    Settings &settings() const { return *m_settings; }
    Notifications &notifications() const { return *m_notifications; }
    ClipboardManager &clipboardManager() const { return *m_clipboardManager; }
    ClipboardViewModel &clipboardViewModel() const { return *m_clipboardViewModel; }
    SearchViewModel &searchViewModel() const { return *m_searchViewModel; }
    WindowManager &windowManager() const { return *m_windowManager; }
    StatusBarManager &statusBarManager() const { return *m_statusBarManager; }

private:
    void startServices();
    void pasteSucceeded();
    void reportStored();
    // The history list painted a search's results (QA lines only).
    void reportFiltered(int rows);

    ShellPlatform m_platform;
    const bool m_qaLines;
    bool m_running = false;
    PermissionRequestState m_permissionRequestState;

    // Build order.
    std::unique_ptr<Notifications> m_notifications;
    std::unique_ptr<SystemAppBridge> m_appBridge;
    std::unique_ptr<Settings> m_settings;
    // The desktop's light or dark palette for the windows that follow the system.
    std::unique_ptr<ApplicationPalette> m_applicationPalette;
    // The window manager's roles for the services built before it.
    std::unique_ptr<WindowManagerForwarder> m_windowManagerForwarder;
    std::unique_ptr<BundleResources> m_bundleResources;
    std::unique_ptr<DialogManager> m_dialogManager;
    std::unique_ptr<PermissionsManager> m_permissionsManager;
    std::unique_ptr<BundleProvider> m_bundleProvider;
    std::unique_ptr<SnipwiseManager> m_snipwiseManager;
    std::unique_ptr<ContextProvider> m_contextProvider;
    std::unique_ptr<MemoryPasteboardRegistry> m_pasteboards;
    std::unique_ptr<ClipboardManager> m_clipboardManager;
    // The tray item as soon as the store is open (it asks the window manager
    // through its forwarder): the history loads and the windows are set up
    // behind it.
    std::unique_ptr<StatusBarManager> m_statusBarManager;
    std::unique_ptr<ImageCache> m_imageCache;
    std::unique_ptr<SearchViewModel> m_searchViewModel;
    std::unique_ptr<SearchManager> m_searchManager;
    std::unique_ptr<ClipboardViewModel> m_clipboardViewModel;
    std::unique_ptr<WindowManager> m_windowManager;
    std::unique_ptr<AudioManager> m_audioManager;
};
