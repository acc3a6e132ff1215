#pragma once

#include <cstdint>
#include <memory>

#include "IrvakPluginApi.h"
#include "plugin_framework/Device.h"
#include "plugin_framework/DeviceAllocator.h"
#include "plugin_framework/PluginIdentities.h"

class CDeviceViewHelper;

// Creates a plug-in's pages and registers them with its page host, in tab order (PluginLoad).
using PageFactory = void (*)(CDeviceViewHelper& pages);

// The plug-in side of the boundary: one per plug-in module, behind its six entry points (see
// IRVAK_PLUGIN_MODULE below). It owns the module's allocator and page host. No exception leaves
// any of its entry points.
class CPluginModule {
public:
    CPluginModule(const PluginIdentity& identity, std::unique_ptr<CDevice::Allocator> allocator,
                  PageFactory addPages = nullptr);
    CPluginModule(const CPluginModule&) = delete;
    CPluginModule& operator=(const CPluginModule&) = delete;
    ~CPluginModule();

    // The six entry points.
    void GetPluginInfo(PluginInfo* info, int32_t* status) noexcept;
    void Load() noexcept;
    void Unload() noexcept;
    int32_t CreateObject() noexcept;
    int32_t DeleteObject(int32_t index) noexcept;
    // Runs one request on one object; writes the status (PluginStatus) and returns the number of
    // references to the object that remain. A request that memory runs out for fails with the
    // last error IRVAK_PLUGIN_ERROR_NO_MEMORY; any other failure with the object's last error.
    int32_t HandleRequest(int32_t index, int32_t code, PluginRequest* request,
                          int32_t* status) noexcept;

    const PluginIdentity& GetIdentity() const { return identity_; }
    CDevice::Allocator& GetAllocator() { return *allocator_; }
    CDeviceViewHelper& GetPages() { return *pages_; }

private:
    bool RunRequest(const std::shared_ptr<CDevice>& device, int32_t code, PluginRequest* request);
    bool CreatePages(PluginRequest& request);
    bool AcceptAnswer(const std::shared_ptr<CDevice>& device, PluginRequest& request);
    void DetachIfAttached(const CDevice* device);

    const PluginIdentity identity_;
    const PageFactory addPages_;
    std::unique_ptr<CDevice::Allocator> allocator_;
    std::unique_ptr<CDeviceViewHelper> pages_;  // destroyed first: it may hold an object
};

#define IRVAK_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// Makes a plug-in module: IRVAK_PLUGIN_MODULE(type id, device class[, page factory]) in the
// module's entry file defines the module's CPluginModule and its six exported entry points. The
// type id must be one of kPluginIdentities (checked while compiling). IRVAK_PLUGIN_MODULE_AS takes
// a PluginIdentity constant instead (test plug-ins).
#define IRVAK_PLUGIN_MODULE(typeId, DeviceClass, ...) \
    IRVAK_PLUGIN_MODULE_AS(GetPluginIdentity(typeId), DeviceClass __VA_OPT__(, ) __VA_ARGS__)

#define IRVAK_PLUGIN_MODULE_AS(identity, DeviceClass, ...)                                         \
    namespace {                                                                                    \
    CPluginModule gIrvakPluginModule(identity, std::make_unique<TDeviceAllocator<DeviceClass>>(    \
                                                   (identity).typeId) __VA_OPT__(, ) __VA_ARGS__); \
    }                                                                                              \
    IRVAK_PLUGIN_EXPORT void GetPluginInfo(PluginInfo* info, int32_t* status) {                    \
        gIrvakPluginModule.GetPluginInfo(info, status);                                            \
    }                                                                                              \
    IRVAK_PLUGIN_EXPORT void PluginLoad() {                                                        \
        gIrvakPluginModule.Load();                                                                 \
    }                                                                                              \
    IRVAK_PLUGIN_EXPORT void PluginUnload() {                                                      \
        gIrvakPluginModule.Unload();                                                               \
    }                                                                                              \
    IRVAK_PLUGIN_EXPORT int32_t CreatePluginObject() {                                             \
        return gIrvakPluginModule.CreateObject();                                                  \
    }                                                                                              \
    IRVAK_PLUGIN_EXPORT int32_t DeletePluginObject(int32_t index) {                                \
        return gIrvakPluginModule.DeleteObject(index);                                             \
    }                                                                                              \
    IRVAK_PLUGIN_EXPORT int32_t PluginObjectHandler(int32_t index, int32_t code,                   \
                                                    PluginRequest* request, int32_t* status) {     \
        return gIrvakPluginModule.HandleRequest(index, code, request, status);                     \
    }
