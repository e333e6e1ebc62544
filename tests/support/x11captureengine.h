#pragma once

#include "support/storingsubscriber.h"

#include "support/capturecollaborators.h"

#include "core/permissionsmanaging.h"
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

// The workspace and settings file of the real program: desktop entries read into an
// index, an INI file in the given folder.
struct X11CapturePlatform
{
    explicit X11CapturePlatform(const QString &folder) : backend(folder + QStringLiteral("/settings.ini")) {}

    DesktopEntryIndex entries;
    X11Workspace workspace{entries};
    QSettingsBackend backend;
};

// The capture engine as the program builds it, on the real clipboard and
// workspace, with its store and settings in a given folder. It stores what it
// publishes; polling is started by the caller (checkForChanges or startListening).
struct X11CaptureEngine : X11CapturePlatform, CaptureCollaborators
{
    explicit X11CaptureEngine(const QString &folder)
        : X11CapturePlatform(folder)
        , CaptureCollaborators(workspace, backend, openStore(folder))
        , pasteboard(*QGuiApplication::clipboard())
        , owned(makeManager(permissions, pasteboard))
        , manager(*owned)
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

    DeniedPermissions permissions;
    X11Pasteboard pasteboard;
    std::unique_ptr<ClipboardManager> owned;
    ClipboardManager &manager;
    StoringSubscriber subscriber;
};
