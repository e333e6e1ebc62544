#pragma once

// The capture engine's collaborators wired as the program wires them. A rig derives
// from a base that owns its workspace and settings backend (listed first, so they
// exist when these are built) and from CaptureCollaborators, then adds its pasteboard,
// permissions and paste services and makes the engine with makeManager().

#include "core/bundleprovider.h"
#include "core/clipboardmanager.h"
#include "core/contextprovider.h"
#include "core/notifications.h"
#include "core/settings.h"
#include "core/systemappbridge.h"
#include "platform/inprocess/memorypasteboard.h"
#include "platform/memory/memorymodelcontext.h"
#include "platform/memory/memorysettingsbackend.h"
#include "platform/memory/memoryworkspace.h"

#include <QStringList>
#include <memory>

struct CaptureCollaborators
{
    CaptureCollaborators(Workspace &workspace, SettingsBackend &backend, std::unique_ptr<ModelContext> store)
        : bridge(workspace)
        , settings(backend, bridge)
        , provider(std::move(store))
        , bundles(workspace)
    {
    }

    std::unique_ptr<ClipboardManager> makeManager(PermissionsManaging &permissions, Pasteboard &general,
                                                  const PasteServices &services = {},
                                                  const QStringList &arguments = {})
    {
        return std::make_unique<ClipboardManager>(permissions, bundles, provider, general, registry, settings,
                                                  notifications, services, arguments);
    }

    SystemAppBridge bridge;
    Settings settings;
    ContextProvider provider;
    BundleProvider bundles;
    MemoryPasteboardRegistry registry;
    Notifications notifications;
};

// The workspace and settings of the in-memory layer.
struct MemoryCapturePlatform
{
    MemoryWorkspace workspace;
    MemorySettingsBackend backend;
};
