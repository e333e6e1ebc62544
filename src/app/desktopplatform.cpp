/*
 * Builds each platform service once and lends references to them through platform(). The
 * constructor follows the header's member order, and that order matters. A service is given only
 * members declared before it. The two lambdas hold raw pointers to members that are destroyed
 * after the objects holding those lambdas.
 */
#include "app/desktopplatform.h"

#include "app/buildsettings.h"
#include "app/deferredapppicker.h"
#include "platform/qt/feedupdater.h"
#include "platform/qt/messageboxalertpresenter.h"
#include "platform/qt/networkfeedfetcher.h"
#include "platform/qt/qsettingsbackend.h"
#include "platform/qt/qtshortcutkeyreader.h"
#include "platform/qt/qtlocalkeymonitor.h"
#include "platform/qt/soundeffectplayer.h"
#include "platform/qt/sqlitemodelcontext.h"
#include "platform/qt/systemtraystatusitem.h"
#include "platform/x11/x11compositorprobe.h"
#include "platform/x11/x11display.h"
#include "platform/x11/x11hotkeyregistrar.h"
#include "platform/x11/x11pasteboard.h"
#include "platform/x11/x11pastetarget.h"
#include "platform/x11/x11windowsystem.h"
#include "platform/x11/x11workspace.h"
#include "platform/x11/xkbkeyboardlayoutsource.h"
#include "platform/x11/xkbkeycodemapper.h"
#include "platform/x11/xtesteventposter.h"
#include "platform/x11/xtesteventpostingaccess.h"
#include "platform/xdg/apppickerdialog.h"
#include "platform/xdg/autostartloginitem.h"
#include "platform/xdg/desktopentryindex.h"
#include "platform/xdg/portaldesktopappearance.h"

#include <QCoreApplication>
#include <QGuiApplication>

// QApplication must exist first: the pasteboard takes QGuiApplication::clipboard() and the login
// item the desktop file name, which main sets beforehand. m_display comes first since the X11
// posting, key, layout and paste services are all given it.
DesktopPlatform::DesktopPlatform()
    : m_display(X11Display::applicationDisplayName())
    , m_desktopEntries(std::make_unique<DesktopEntryIndex>())
    , m_workspace(std::make_unique<X11Workspace>(*m_desktopEntries))
    , m_alerts(std::make_unique<MessageBoxAlertPresenter>())
    , m_settingsBackend(std::make_unique<QSettingsBackend>())
    , m_eventPostingAccess(std::make_unique<XTestEventPostingAccess>(m_display, *m_alerts))
    , m_keyCodeMapper(std::make_unique<XkbKeyCodeMapper>(m_display))
    , m_layoutSource(std::make_unique<XkbKeyboardLayoutSource>(m_display))
    , m_eventPoster(std::make_unique<XTestEventPoster>(m_display))
    , m_pasteTarget(std::make_unique<X11PasteTarget>(m_display))
    , m_pasteboard(std::make_unique<X11Pasteboard>(*QGuiApplication::clipboard()))
    , m_hotKeys(std::make_unique<X11HotKeyRegistrar>(*m_settingsBackend))
    , m_keyMonitor(std::make_unique<QtLocalKeyMonitor>())
    , m_windowSystem(std::make_unique<X11WindowSystem>([hotKeys = m_hotKeys.get()] {
        // Windows the hot key brings up are activated with its release's time.
        return hotKeys->lastKeyReleaseTime();
    }))
    , m_statusItem(std::make_unique<SystemTrayStatusItem>())
    , m_soundPlayer(std::make_unique<SoundEffectPlayer>())
    , m_feedFetcher(std::make_unique<NetworkFeedFetcher>())
    , m_updater(std::make_unique<FeedUpdater>(BuildSettings::updateFeedUrl(), BuildSettings::version(),
                                              *m_feedFetcher, *m_alerts, *m_workspace, *m_settingsBackend))
    , m_loginItem(std::make_unique<AutostartLoginItem>(QGuiApplication::desktopFileName(),
                                                       AutostartLoginItem::defaultProgramPath()))
    , m_compositorProbe(std::make_unique<X11CompositorProbe>())
    , m_desktopAppearance(std::make_unique<PortalDesktopAppearance>())
    , m_appPicker(std::make_unique<DeferredAppPicker>([entries = m_desktopEntries.get()] {
        // The dialog and its widgets exist only from the first pick on; it reads the desktop entry
        // index, which is declared earlier and so outlives the picker.
        return std::make_unique<AppPickerDialog>(*entries);
    }))
    , m_shortcutKeyReader(std::make_unique<QtShortcutKeyReader>())
{
}

// Defaulted here, where every forward-declared service type is complete, as unique_ptr's deleter
// needs.
DesktopPlatform::~DesktopPlatform() = default;

// Every field is a reference into this object or a lambda over it, so the result must not outlive
// it. openStore opens the default store path anew at each call, and the arguments are read at this
// call.
ShellPlatform DesktopPlatform::platform()
{
    return ShellPlatform{
        *m_workspace,
        *m_alerts,
        *m_settingsBackend,
        *m_eventPostingAccess,
        *m_keyCodeMapper,
        *m_layoutSource,
        *m_eventPoster,
        *m_pasteTarget,
        *m_pasteboard,
        *m_hotKeys,
        *m_keyMonitor,
        *m_windowSystem,
        *m_statusItem,
        *m_soundPlayer,
        *m_updater,
        *m_loginItem,
        *m_compositorProbe,
        *m_desktopAppearance,
        *m_appPicker,
        *m_shortcutKeyReader,
        [] { return SqliteModelContext::openContext(ContextProvider::defaultStorePath()); },
        [hotKeys = m_hotKeys.get()] { return hotKeys->isKeyHeld(); },
        QCoreApplication::arguments(),
    };
}
