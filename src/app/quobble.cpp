/*
 * Builds every service, view model and manager of the program from the platform's services, in
 * dependency order. It gives WindowManager one factory per window, run only when that window is
 * first needed. The constructor shows the tray item once the tour is done. start() either shows
 * the Getting Started tour or, a single time, starts clipboard listening, the activate hot key and
 * the updater. WindowManagerForwarder lets services built before the window manager reach it, and
 * is emptied at destruction. With the variable named by qaVariable set to 1, it logs monotonic
 * timestamps for readiness, stored entries and filtered results, never their contents.
 */
#include "app/quobble.h"

#include "app/audiomanager.h"
#include "app/buildsettings.h"
#include "app/statusbarmanager.h"
#include "app/windowmanager.h"
#include "app/windowmanagerforwarder.h"
#include "core/bundleprovider.h"
#include "core/clipboardmanager.h"
#include "core/dialogmanager.h"
#include "core/notifications.h"
#include "core/pasteservices.h"
#include "core/settings.h"
#include "core/systemappbridge.h"
#include "history/appview.h"
#include "history/clipboardview.h"
#include "history/clipboardviewmodel.h"
#include "history/searchmanager.h"
#include "history/searchviewmodel.h"
#include "onboarding/aboutview.h"
#include "onboarding/bundleresources.h"
#include "onboarding/gettingstartedview.h"
#include "platform/hotkeyregistrar.h"
#include "platform/inprocess/memorypasteboard.h"
#include "platform/modelcontext.h"
#include "platform/updater.h"
#include "preview/previewview.h"
#include "preview/snipwise/snipwisemanager.h"
#include "settings/ignoreview.h"
#include "settings/keybindingsview.h"
#include "settings/settingspanes.h"
#include "settings/settingswindow.h"
#include "ui/applicationpalette.h"
#include "ui/imagecache.h"
#include "ui/visualeffectview.h"
#include "vocabulary/diagnostics.h"
#include "vocabulary/hotkeynames.h"
#include "vocabulary/resourcenames.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <ctime>

namespace {

// Set by the constructor and cleared by the destructor only while it still points at that object,
// so shared() is null before and after the container lives.
Quobble *sharedContainer = nullptr;

// Nanoseconds on CLOCK_MONOTONIC, the same clock and scale as compare_tool's tray time, so the two
// can be subtracted.
qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

Quobble::Quobble(const ShellPlatform &platform, QObject *parent)
    : QObject(parent)
    , m_platform(platform)
    , m_qaLines(qEnvironmentVariable(qaVariable) == u"1")
{
    // A second container while one lives is fatal; after the first is destroyed, a new one may be
    // built.
    if (sharedContainer)
        diagnostics::fatalError(QStringLiteral("the container is built once per process"));
    sharedContainer = this;

    // Order follows dependencies: settings need the app bridge, the context provider the dialog
    // manager, and the clipboard manager nearly every earlier service.
    m_notifications = std::make_unique<Notifications>();
    m_appBridge = std::make_unique<SystemAppBridge>(platform.workspace);
    m_settings = std::make_unique<Settings>(platform.settingsBackend, *m_appBridge);
    m_applicationPalette = std::make_unique<ApplicationPalette>(platform.desktopAppearance);
    m_windowManagerForwarder = std::make_unique<WindowManagerForwarder>();
    m_bundleResources = std::make_unique<BundleResources>(BundleResources::standardFolders());
    m_dialogManager = std::make_unique<DialogManager>(platform.alerts, platform.workspace);
    m_permissionsManager = std::make_unique<PermissionsManager>(platform.eventPostingAccess, platform.alerts,
                                                                platform.workspace, m_permissionRequestState);
    m_bundleProvider = std::make_unique<BundleProvider>(platform.workspace);
    m_snipwiseManager = std::make_unique<SnipwiseManager>(SnipwiseManager::standardDetectors());
    m_contextProvider = std::make_unique<ContextProvider>(*m_dialogManager, platform.openStore);
    m_pasteboards = std::make_unique<MemoryPasteboardRegistry>();
    // The paste path gets the forwarder because the window manager is built only at the end; its
    // target is set below.
    const PasteServices pasteServices{m_windowManagerForwarder.get(), &platform.keyCodeMapper,
                                      &platform.layoutSource, &platform.eventPoster, &platform.pasteTarget};
    m_clipboardManager = std::make_unique<ClipboardManager>(
        *m_permissionsManager, *m_bundleProvider, *m_contextProvider, platform.pasteboard, *m_pasteboards,
        *m_settings, *m_notifications, pasteServices, platform.arguments);
    m_statusBarManager = std::make_unique<StatusBarManager>(*m_windowManagerForwarder, platform.updater,
                                                            platform.statusItem, *m_settings, *m_notifications);
    // The store is open (a store that fails has ended the program with its alert):
    // the tray item shows now, and docks while the history loads.
    if (!m_settings->get(SettingsKeys::firstLaunch))
        m_statusBarManager->setupStatusBar();
    m_imageCache = std::make_unique<ImageCache>(platform.workspace);
    m_searchViewModel = std::make_unique<SearchViewModel>(*m_settings);
    m_searchManager = std::make_unique<SearchManager>(*m_settings);
    m_clipboardViewModel = std::make_unique<ClipboardViewModel>(ClipboardViewModel::Collaborators{
        platform.keyMonitor, *m_clipboardManager, ClipboardItemPublisher::of(*m_clipboardManager),
        *m_contextProvider, *m_searchViewModel, *m_searchManager, *m_snipwiseManager, *m_settings,
        *m_notifications, platform.hotKeys, platform.workspace, *m_windowManagerForwarder});
    // Once the entry is in the list and its write is over.
    connect(m_clipboardViewModel.get(), &ClipboardViewModel::newItemWritten, this, &Quobble::reportStored);

    // Each alias names an object this container owns, not anything of the caller's platform.
    Settings &settings = *m_settings;
    ClipboardViewModel &history = *m_clipboardViewModel;
    SearchViewModel &search = *m_searchViewModel;
    Notifications &notifications = *m_notifications;
    // The windows are built on first use, long after this constructor: what they
    // take must outlive it (the platform given here is a caller's temporary).
    const ShellPlatform &services = m_platform;
    WindowManager::Contents contents;
    const BundleResources &resources = *m_bundleResources;
    // The tour shares m_permissionRequestState with the PermissionsManager built above.
    contents.makeGettingStarted = [this, &settings, &services, &resources](WindowManager &) {
        return new GettingStartedView({settings, *this, services.loginItem, services.eventPostingAccess,
                                       services.alerts, services.workspace, m_permissionRequestState, resources,
                                       QString(ResourceNames::AppIcon)});
    };
    ImageCache &imageCache = *m_imageCache;
    CompositorProbe &compositorProbe = services.compositorProbe;
    contents.makeAppView = [this, &history, &search, &settings, &imageCache,
                            &compositorProbe](WindowManager &manager) {
        auto *view = new AppView({history, search, settings, imageCache, manager});
        // Only with QA lines on is a paint of the results reported, so reportFiltered never runs
        // otherwise.
        if (m_qaLines)
            connect(view->clipboardView(), &ClipboardView::resultsPainted, this, &Quobble::reportFiltered);
        // Before its native window exists: translucency is chosen when it is made.
        VisualEffectView::prepareWindow(view, compositorProbe);
        return view;
    };
    const SystemAppBridge &bridge = *m_appBridge;
    contents.makeSettingsWindow = [&settings, &services, &history, &notifications, &bridge,
                                   &imageCache](WindowManager &) {
        // The ignore and key-binding panes are handed over as factories, not as views.
        SettingsPanes::Collaborators panes{
            {settings, services.updater, services.loginItem, services.alerts, history, notifications,
             services.workspace},
            [&] { return new IgnoreView(settings, bridge, services.appPicker, imageCache); },
            [&] { return new KeyBindingsView(settings, services.hotKeys, services.shortcutKeyReader, services.alerts); }};
        return new SettingsWindow(SettingsPanes::makeAll(panes), &services.settingsBackend);
    };
    contents.makeAbout = [&settings, &services, &resources](WindowManager &) {
        return new AboutView(settings, services.workspace, resources,
                             {BuildSettings::version(), BuildSettings::websiteAddress(),
                              BuildSettings::privacyAddress(), QString(ResourceNames::AppIcon)});
    };
    ClipboardManager &clipboard = *m_clipboardManager;
    contents.makePreview = [&history, &notifications, &settings, &imageCache, &clipboard,
                            &services](WindowManager &manager, WindowVisibility &visibility) {
        // The preview receives the window manager twice, as two of its collaborators, along with
        // the visibility the manager passes to the factory.
        return new PreviewView({history, visibility, notifications, settings, imageCache, clipboard, services.alerts,
                                manager, manager});
    };
    // A quit from a window goes to quitApp; whether the hot key is held comes from the platform's
    // callback.
    m_windowManager = std::make_unique<WindowManager>(WindowManager::Collaborators{
        platform.keyMonitor, history, search, notifications, platform.pasteTarget, platform.windowSystem,
        platform.isHotKeyHeld, [this] { quitApp(); }, contents});
    // From here on, calls made through the forwarder reach the window manager.
    m_windowManagerForwarder->setTarget(m_windowManager.get());

    // Built last, yet before start(): it listens at once, so every later notification can play its
    // sound.
    m_audioManager = std::make_unique<AudioManager>(notifications, settings, platform.soundPlayer);
}

Quobble::~Quobble()
{
    // Nothing may reach the manager through its forwarder once it is gone.
    m_windowManagerForwarder->setTarget(nullptr);
    if (sharedContainer == this)
        sharedContainer = nullptr;
}

Quobble *Quobble::shared()
{
    return sharedContainer;
}

void Quobble::start()
{
    // start() may run more than once: with firstLaunch set it only shows the tour; later, with it
    // cleared, m_running lets the services start a single time.
    if (m_settings->get(SettingsKeys::firstLaunch)) {
        // Only the tour: no tray item, no poll, no activate hot key, no updater.
        m_windowManager->setAccessory(false);
        m_windowManager->showGettingStartedWindow();
    } else if (!m_running) {
        m_running = true;
        m_windowManager->setAccessory(true);
        // Shown with the container already, unless this start ends Getting Started.
        m_statusBarManager->setupStatusBar();
        startServices();
        m_platform.updater.start();
        // Without persisted history, every start empties the stored history; its status is not
        // checked here.
        if (!m_settings->get(SettingsKeys::persistHistory))
            (void)m_clipboardViewModel->deleteAllItems(); // a failure has said so in its own line
        // With the tray item up, the history window is built while the user has
        // not asked for it yet; the hot key then only shows it.
        QTimer::singleShot(0, m_windowManager.get(), &WindowManager::prepareAppWindow);
    }
    // The ready line is printed in both branches, tour or services.
    if (m_qaLines)
        diagnostics::line(QStringLiteral("ready t=%1").arg(monotonicNs()));
}

void Quobble::startServices()
{
    connect(m_notifications.get(), &Notifications::pasteSucceeded, this, &Quobble::pasteSucceeded);
    // Listening twice is fatal, which is why the m_running guard in start() matters.
    if (m_clipboardManager->isListening())
        diagnostics::fatalError(QStringLiteral("startListening may only be called once"));
    m_clipboardManager->startListening();
    // Fires on the key's release, not its press; each release toggles the history window.
    m_platform.hotKeys.onKeyUp(QLatin1StringView(HotKeyNames::activate.name), this, [this] { handleActivateHotKey(); });
}

void Quobble::handleActivateHotKey()
{
    m_windowManager->toggleAppWindow();
}

// A request made before start() has run, with firstLaunch already cleared, does nothing: neither
// the tour nor the history is shown.
void Quobble::showHistoryOnRequest()
{
    // Before the tour ends there is no history to show: its window comes forward instead.
    if (!m_running) {
        if (m_settings->get(SettingsKeys::firstLaunch))
            m_windowManager->showGettingStartedWindow();
        return;
    }
    m_windowManager->showAppWindow();
}

// Only writes the setting; nothing starts here.
void Quobble::clearFirstLaunch()
{
    m_settings->set(SettingsKeys::firstLaunch, false);
}

void Quobble::closeGettingStartedWindow()
{
    m_windowManager->closeGettingStartedWindow();
}

void Quobble::showAppWindow()
{
    m_windowManager->showAppWindow();
}

void Quobble::pasteSucceeded()
{
    // A plain read, add one, write: 41 stored pastes become 42.
    m_settings->set(SettingsKeys::numberOfPastes, m_settings->get(SettingsKeys::numberOfPastes) + 1);
}

// Runs on aboutToQuit; a failed save is only logged and does not stop the quit.
void Quobble::saveContext()
{
    if (const Status status = m_contextProvider->context().save(); !status)
        diagnostics::line(QStringLiteral("unable to save context changes: ") + status.error());
}

void Quobble::quitApp()
{
    // exit() ends the loop without asking the windows to close first.
    QCoreApplication::exit(0);
}

void Quobble::reportStored()
{
    // n is the number of entries in the list after the write, and t is the monotonic time.
    if (m_qaLines)
        diagnostics::line(
            QStringLiteral("stored n=%1 t=%2").arg(m_clipboardViewModel->items().size()).arg(monotonicNs()));
}

// An empty search term, the full list, prints no line at all.
void Quobble::reportFiltered(int rows)
{
    // Only the count: never the term, never what the rows hold.
    if (!m_clipboardViewModel->searchTerm().isEmpty())
        diagnostics::line(QStringLiteral("filtered n=%1 t=%2").arg(rows).arg(monotonicNs()));
}
