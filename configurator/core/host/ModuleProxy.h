#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "IrvakPluginApi.h"
#include "base/SharedLibrary.h"

class CPluginObject;

namespace CObjectModule {

// One device plug-in library and its six entry points. Every call into the plug-in is guarded:
// an exception that escapes it counts as a failure of that call.
class CModuleProxy {
public:
    CModuleProxy() = default;
    CModuleProxy(const CModuleProxy&) = delete;
    CModuleProxy& operator=(const CModuleProxy&) = delete;
    ~CModuleProxy();

    // Loads the library and binds the six entry points by name. When one is missing the library
    // is freed again without any of its functions called. Then calls PluginLoad once; false when
    // it throws (the module stays loaded until Unload).
    bool Load(const std::string& path);
    // Calls PluginUnload, clears the entry points and frees the library. The plug-in's objects
    // must have been deleted before.
    void Unload();
    bool IsLoaded() const { return library_.IsOpen(); }
    const std::string& GetPath() const { return path_; }

    // Reads a fresh information record (the caller's is zeroed and sized first): false when
    // unbound, or when the plug-in reports a status or throws.
    bool GetInfo(PluginInfo& info) const;
    // Fields of a fresh information record: null (or 0) when it cannot be read. The texts belong
    // to the plug-in and stay valid while it is loaded.
    const char* GetClassName() const;
    const char* GetTypeId() const;
    const char* GetDisplayName() const;
    const char* GetVersion() const;
    uint32_t GetTypeCode() const;

    // PluginObjectHandler: false without calling for index -1 or while unbound, and when the
    // plug-in throws (the status is then left as it was).
    bool Request(int32_t index, int32_t code, PluginRequest* request, int32_t& status) const;
    // A new plug-in object: its entry, or null when the plug-in refuses or throws. Throws
    // std::bad_alloc when memory runs out for it, in the plug-in (kPluginCreateNoMemory) or here;
    // no plug-in object is left then.
    std::unique_ptr<CPluginObject> CreateObject(std::string name, std::string idText);
    // Frees the entry, then deletes its plug-in object.
    void DeleteObject(std::unique_ptr<CPluginObject> entry);

private:
    void ClearEntryPoints();

    CSharedLibrary library_;
    // The path given to the last successful Load; kept after Unload.
    std::string path_;
    PluginObjectHandlerFn pluginObjectHandler_ = nullptr;
    GetPluginInfoFn getPluginInfo_ = nullptr;
    PluginLoadFn pluginLoad_ = nullptr;
    PluginUnloadFn pluginUnload_ = nullptr;
    CreatePluginObjectFn createPluginObject_ = nullptr;
    DeletePluginObjectFn deletePluginObject_ = nullptr;
};

}  // namespace CObjectModule
