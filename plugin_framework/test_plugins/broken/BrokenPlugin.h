/*
 * Provides macros that assemble the broken test plug-ins. IRVAK_BROKEN_PLUGIN_MODULE defines
 * gModule, a CPluginModule over an allocator of CTestFlaggedModule objects. Each of the other
 * macros emits exported entry points that forward to gModule, so gModule must be declared before
 * they are expanded, either by the module macro or by hand, as NoMemory.cpp does. A broken plug-in
 * picks the intact groups it needs and writes the broken entry point itself.
 */
#pragma once

// Helpers of the broken test plug-ins: each keeps some entry points intact on a real module
// object and breaks one.
#include <memory>

#include "plugin_framework/PluginModule.h"
#include "plugin_framework/test_plugins/TestDevices.h"
#include "plugin_framework/test_plugins/TestTrace.h"

// A module object of the test class CTestFlaggedModule under the given identity.
#define IRVAK_BROKEN_PLUGIN_MODULE(identity)                                                  \
    namespace {                                                                               \
    CPluginModule gModule(                                                                    \
        identity, std::make_unique<TDeviceAllocator<CTestFlaggedModule>>((identity).typeId)); \
    }

// The intact entry points, forwarding to gModule.
#define IRVAK_BROKEN_PLUGIN_INFO                                                \
    IRVAK_PLUGIN_EXPORT void GetPluginInfo(PluginInfo* info, int32_t* status) { \
        gModule.GetPluginInfo(info, status);                                    \
    }
// Load stands alone, so that a plug-in can break loading while keeping unload.
#define IRVAK_BROKEN_PLUGIN_LOAD            \
    IRVAK_PLUGIN_EXPORT void PluginLoad() { \
        gModule.Load();                     \
    }
// The three object-lifetime entry points come as one group. A plug-in that needs to change any of
// them writes all three itself, as DuplicateTypeId.cpp does.
#define IRVAK_BROKEN_PLUGIN_OBJECTS                                 \
    IRVAK_PLUGIN_EXPORT void PluginUnload() {                       \
        gModule.Unload();                                           \
    }                                                               \
    IRVAK_PLUGIN_EXPORT int32_t CreatePluginObject() {              \
        return gModule.CreateObject();                              \
    }                                                               \
    IRVAK_PLUGIN_EXPORT int32_t DeletePluginObject(int32_t index) { \
        return gModule.DeleteObject(index);                         \
    }
// Index, code, request and status pass through unchanged, and the handler returns whatever
// HandleRequest returns.
#define IRVAK_BROKEN_PLUGIN_HANDLER                                                            \
    IRVAK_PLUGIN_EXPORT int32_t PluginObjectHandler(int32_t index, int32_t code,               \
                                                    PluginRequest* request, int32_t* status) { \
        return gModule.HandleRequest(index, code, request, status);                            \
    }
