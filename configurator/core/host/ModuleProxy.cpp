#include "host/ModuleProxy.h"

#include <dlfcn.h>

#include "host/PluginObject.h"

namespace CObjectModule {

namespace {

// Runs a call into a plug-in; an exception thrown inside it gives `failed`.
template <class Call, class Result>
Result Guarded(Call&& call, Result failed) {
    try {
        return call();
    } catch (...) {
        return failed;
    }
}

template <class Fn>
Fn Bind(void* handle, const char* name) {
    return reinterpret_cast<Fn>(dlsym(handle, name));
}

}  // namespace

CModuleProxy::~CModuleProxy() {
    Unload();
}

bool CModuleProxy::Load(const std::string& path) {
    Unload();
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        return false;
    }
    path_ = path;
    pluginObjectHandler_ = Bind<PluginObjectHandlerFn>(handle_, "PluginObjectHandler");
    getPluginInfo_ = Bind<GetPluginInfoFn>(handle_, "GetPluginInfo");
    pluginLoad_ = Bind<PluginLoadFn>(handle_, "PluginLoad");
    pluginUnload_ = Bind<PluginUnloadFn>(handle_, "PluginUnload");
    createPluginObject_ = Bind<CreatePluginObjectFn>(handle_, "CreatePluginObject");
    deletePluginObject_ = Bind<DeletePluginObjectFn>(handle_, "DeletePluginObject");
    if (pluginObjectHandler_ == nullptr || getPluginInfo_ == nullptr || pluginLoad_ == nullptr ||
        pluginUnload_ == nullptr || createPluginObject_ == nullptr ||
        deletePluginObject_ == nullptr) {
        ClearEntryPoints();
        dlclose(handle_);
        handle_ = nullptr;
        path_.clear();
        return false;
    }
    return Guarded(
        [this] {
            pluginLoad_();
            return true;
        },
        false);
}

void CModuleProxy::ClearEntryPoints() {
    pluginObjectHandler_ = nullptr;
    getPluginInfo_ = nullptr;
    pluginLoad_ = nullptr;
    pluginUnload_ = nullptr;
    createPluginObject_ = nullptr;
    deletePluginObject_ = nullptr;
}

void CModuleProxy::Unload() {
    if (handle_ == nullptr) {
        return;
    }
    if (pluginUnload_ != nullptr) {
        Guarded(
            [this] {
                pluginUnload_();
                return true;
            },
            false);
    }
    ClearEntryPoints();
    dlclose(handle_);
    handle_ = nullptr;
}

bool CModuleProxy::GetInfo(PluginInfo& info) const {
    info = PluginInfo{};
    if (getPluginInfo_ == nullptr) {
        return false;
    }
    info.size = sizeof(PluginInfo);
    int32_t status = kPluginStatusOk;
    return Guarded(
        [&] {
            getPluginInfo_(&info, &status);
            return status == kPluginStatusOk;
        },
        false);
}

const char* CModuleProxy::GetClassName() const {
    PluginInfo info;
    return GetInfo(info) ? info.className : nullptr;
}

const char* CModuleProxy::GetTypeId() const {
    PluginInfo info;
    return GetInfo(info) ? info.typeId : nullptr;
}

const char* CModuleProxy::GetDisplayName() const {
    PluginInfo info;
    return GetInfo(info) ? info.displayName : nullptr;
}

const char* CModuleProxy::GetVersion() const {
    PluginInfo info;
    return GetInfo(info) ? info.version : nullptr;
}

uint32_t CModuleProxy::GetTypeCode() const {
    PluginInfo info;
    return GetInfo(info) ? info.typeCode : 0;
}

bool CModuleProxy::Request(int32_t index, int32_t code, PluginRequest* request,
                           int32_t& status) const {
    if (pluginObjectHandler_ == nullptr || index == -1) {
        return false;
    }
    return Guarded(
        [&] {
            pluginObjectHandler_(index, code, request, &status);
            return true;
        },
        false);
}

std::unique_ptr<CPluginObject> CModuleProxy::CreateObject(std::string name, std::string idText) {
    if (createPluginObject_ == nullptr) {
        return nullptr;
    }
    const int32_t index = Guarded([this] { return createPluginObject_(); }, -1);
    if (index < 0) {
        return nullptr;
    }
    return std::make_unique<CPluginObject>(this, index, std::move(name), std::move(idText));
}

void CModuleProxy::DeleteObject(std::unique_ptr<CPluginObject> entry) {
    if (entry == nullptr) {
        return;
    }
    const int32_t index = entry->GetIndex();
    entry.reset();
    if (deletePluginObject_ != nullptr) {
        Guarded([&] { return deletePluginObject_(index); }, 0);
    }
}

}  // namespace CObjectModule
