#pragma once

#include "support/storingsubscriber.h"

#include "core/bundleprovider.h"
#include "core/clipboardmanager.h"
#include "core/contextprovider.h"
#include "core/notifications.h"
#include "core/permissionsmanaging.h"
#include "core/settings.h"
#include "core/systemappbridge.h"
#include "platform/inprocess/memorypasteboard.h"
#include "platform/qt/qsettingsbackend.h"
#include "platform/qt/sqlitemodelcontext.h"
#include "platform/x11/x11pasteboard.h"
#include "platform/x11/x11workspace.h"
#include "platform/xdg/desktopentryindex.h"

#include <QClipboard>
#include <QGuiApplication>

// A permission that is never there: capture needs none.
struct DeniedPermissions : PermissionsManaging
{
    bool isAccessibilityAllowed() override { return false; }
    void requestPermission() override {}
};

// The capture engine as the program builds it, on the real clipboard and
// workspace, with its store and settings in a given folder. It stores what it
// publishes; polling is started by the caller (checkForChanges or startListening).
struct X11CaptureEngine
{
    explicit X11CaptureEngine(const QString &folder)
        : backend(folder + QStringLiteral("/settings.ini"))
        , bridge(workspace)
        , settings(backend, bridge)
        , provider(openStore(folder))
        , bundles(workspace)
        , pasteboard(*QGuiApplication::clipboard())
        , manager(permissions, bundles, provider, pasteboard, registry, settings, notifications, PasteServices{}, {})
        , subscriber(manager, provider.context())
    {
    }

    static std::unique_ptr<ModelContext> openStore(const QString &folder)
    {
        auto opened = SqliteModelContext::openContext(folder + QStringLiteral("/history.sqlite"));
        if (!opened)
            qFatal("cannot open the store: %s", qPrintable(opened.error()));
        return std::move(opened.value());
    }

    QList<ClipboardItemPtr> stored() { return provider.context().fetchAll().value(); }

    DesktopEntryIndex entries;
    X11Workspace workspace{entries};
    QSettingsBackend backend;
    SystemAppBridge bridge;
    Settings settings;
    ContextProvider provider;
    BundleProvider bundles;
    DeniedPermissions permissions;
    X11Pasteboard pasteboard;
    MemoryPasteboardRegistry registry;
    Notifications notifications;
    ClipboardManager manager;
    StoringSubscriber subscriber;
};
