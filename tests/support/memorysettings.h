#pragma once

#include "core/settings.h"
#include "core/systemappbridge.h"
#include "platform/memory/memorysettingsbackend.h"
#include "platform/memory/memoryworkspace.h"

// The typed settings store kept in memory, for tests that read and write settings.
struct MemorySettings
{
    MemoryWorkspace workspace;
    SystemAppBridge bridge{workspace};
    MemorySettingsBackend backend;
    Settings settings{backend, bridge};
};
