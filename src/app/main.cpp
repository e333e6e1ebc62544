// Quobble's entry point. Until the application shell stands, it runs the
// capture engine on the real clipboard and store, printing one line per
// captured entry: its types, their sizes and the source application, never the content.

#include "app/quitsignals.h"
#include "core/bundleprovider.h"
#include "core/clipboardmanager.h"
#include "core/contextprovider.h"
#include "core/dialogmanager.h"
#include "core/notifications.h"
#include "core/nowindowhiding.h"
#include "core/permissionsmanager.h"
#include "core/settings.h"
#include "core/systemappbridge.h"
#include "platform/inprocess/memorypasteboard.h"
#include "platform/modelcontext.h"
#include "platform/qt/messageboxalertpresenter.h"
#include "platform/qt/qsettingsbackend.h"
#include "platform/qt/sqlitemodelcontext.h"
#include "platform/x11/x11display.h"
#include "platform/x11/x11pasteboard.h"
#include "platform/x11/x11pastetarget.h"
#include "platform/x11/x11workspace.h"
#include "platform/x11/xkbkeyboardlayoutsource.h"
#include "platform/x11/xkbkeycodemapper.h"
#include "platform/x11/xtesteventposter.h"
#include "platform/x11/xtesteventpostingaccess.h"
#include "platform/xdg/desktopentryindex.h"
#include "vocabulary/diagnostics.h"

#include <QApplication>
#include <QClipboard>
#include <QStyleFactory>

#include <utility>

namespace {

QString describe(const ClipboardItem &item)
{
    QStringList parts;
    for (const Representation &r : item.data())
        parts << QStringLiteral("%1 (%2)").arg(r.type, r.bytes ? QStringLiteral("%1 bytes").arg(r.bytes->size())
                                                               : QStringLiteral("no bytes"));
    return QStringLiteral("captured: %1 from %2")
        .arg(parts.join(QStringLiteral(", ")), item.sourceAppBundleIdentifier().value_or(QStringLiteral("(unknown)")));
}

} // namespace

int main(int argc, char **argv)
{
    // Without an X11 display there is no clipboard to watch; say so plainly.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        diagnostics::line(QStringLiteral("Quobble needs an X11 session: DISPLAY is not set"));
        return EXIT_FAILURE;
    }
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quobble"));
    QCoreApplication::setApplicationName(QStringLiteral("Quobble"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.morvane.Quobble"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QuitSignals quitSignals(app);

    // Read once, then kept up to date: the capture looks up every copy's application.
    DesktopEntryIndex desktopEntries;
    X11Workspace workspace(desktopEntries);
    MessageBoxAlertPresenter alerts;
    DialogManager dialogManager(alerts, workspace);
    QSettingsBackend settingsBackend;
    SystemAppBridge appBridge(workspace);
    Settings settings(settingsBackend, appBridge);
    Notifications notifications;
    const QByteArray display = X11Display::applicationDisplayName();
    PermissionRequestState permissionState;
    XTestEventPostingAccess eventAccess(display, alerts);
    PermissionsManager permissions(eventAccess, alerts, workspace, permissionState);
    NoWindowHiding windowHiding;
    XkbKeyCodeMapper keyCodeMapper(display);
    XkbKeyboardLayoutSource layoutSource(display);
    XTestEventPoster eventPoster(display);
    X11PasteTarget pasteTarget(display);
    const PasteServices pasteServices{&windowHiding, &keyCodeMapper, &layoutSource, &eventPoster, &pasteTarget};
    BundleProvider bundles(workspace);
    ContextProvider contextProvider(dialogManager, [] {
        return SqliteModelContext::openContext(ContextProvider::defaultStorePath());
    });
    X11Pasteboard pasteboard(*QGuiApplication::clipboard());
    MemoryPasteboardRegistry pasteboards;
    ClipboardManager manager(permissions, bundles, contextProvider, pasteboard, pasteboards, settings, notifications,
                             pasteServices, QCoreApplication::arguments());

    ModelContext &store = contextProvider.context();
    // A re-copy publishes the stored entries it replaces, then the new one: the
    // deletes and the insert are committed together.
    QList<ClipboardItemPtr> replaced;
    QObject::connect(&manager, &ClipboardManager::duplicateItem, &app, [&replaced](const ClipboardItemPtr &item) {
        replaced.append(item);
    }, Qt::QueuedConnection);
    QObject::connect(&manager, &ClipboardManager::newItem, &app, [&store, &replaced](const ClipboardItemPtr &item) {
        const QList<ClipboardItemPtr> old = std::exchange(replaced, {});
        if (const Status status = old.isEmpty() ? store.insert(item) : store.replace(old, item); status)
            diagnostics::line(describe(*item));
        else
            diagnostics::line(QStringLiteral("could not store new item: ") + status.error());
    }, Qt::QueuedConnection);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [&store] {
        if (const Status status = store.save(); !status)
            diagnostics::line(QStringLiteral("unable to save context changes: ") + status.error());
    });

    manager.startListening();
    diagnostics::line(QStringLiteral("Quobble is watching the clipboard; press Ctrl+C to stop."));
    return quitSignals.exec();
}
