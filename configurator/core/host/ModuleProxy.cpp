/*
 * Loads one plug-in library, binds its six entry points and sends every call into the plug-in
 * through Guarded, so an exception thrown inside the plug-in becomes that call's failure value.
 * Load calls Unload first, so a reload first runs PluginUnload on the library already open. The
 * entry points are either all bound or all null, because Load and Unload clear them together.
 * CreateObject pairs an index from the plug-in with a CPluginObject entry, and DeleteObject takes
 * that pair apart again.
 */
#include "host/ModuleProxy.h"

#include <new>

#include "host/PluginObject.h"

namespace CObjectModule {

namespace {

// Runs a call into a plug-in; an exception thrown inside it gives `failed`.
template <class Call, class Result>
Result Guarded(Call&& call, Result failed) {
    // Catches everything, std::bad_alloc included, so no exception from the plug-in passes this
    // point.
    try {
        return call();
    } catch (...) {
        return failed;
    }
}

}  // namespace

CModuleProxy::~CModuleProxy() {
    Unload();
}

bool CModuleProxy::Load(const std::string& path) {
    Unload();
    if (!library_.Open(path)) {
        return false;
    }
    path_ = path;
    // Every name is looked up, whichever is missing.
    bool all = library_.Bind("PluginObjectHandler", pluginObjectHandler_);
    // Bind stays on the left of && so that it still runs after an earlier name has failed.
    all = library_.Bind("GetPluginInfo", getPluginInfo_) && all;
    all = library_.Bind("PluginLoad", pluginLoad_) && all;
    all = library_.Bind("PluginUnload", pluginUnload_) && all;
    all = library_.Bind("CreatePluginObject", createPluginObject_) && all;
    all = library_.Bind("DeletePluginObject", deletePluginObject_) && all;
    if (!all) {
        // Cleared before Close so that no pointer is left into the library's unmapped code.
        ClearEntryPoints();
        library_.Close();
        path_.clear();
        return false;
    }
    // If PluginLoad throws, the library stays open and bound, so a later Unload still calls
    // PluginUnload.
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
    if (!library_.IsOpen()) {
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
    library_.Close();
}

bool CModuleProxy::GetInfo(PluginInfo& info) const {
    info = PluginInfo{};
    if (getPluginInfo_ == nullptr) {
        return false;
    }
    // Set after the record is zeroed so that the plug-in is given the record's size.
    info.size = sizeof(PluginInfo);
    int32_t status = kPluginStatusOk;
    return Guarded(
        [&] {
            getPluginInfo_(&info, &status);
            // The plug-in may change status; any value other than kPluginStatusOk makes the call
            // return false.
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
    const int32_t index =
        Guarded([this] { return createPluginObject_(); }, int32_t{kPluginCreateFailed});
    // Tested before the refusal check below, so this code becomes std::bad_alloc instead of a null
    // result.
    if (index == kPluginCreateNoMemory) {
        throw std::bad_alloc();
    }
    if (index < 0) {
        return nullptr;
    }
    try {
        return std::make_unique<CPluginObject>(this, index, std::move(name), std::move(idText));
    } catch (const std::bad_alloc&) {
        // The plug-in object is deleted again before rethrowing. deletePluginObject_ is bound
        // here, because Load binds all six entry points or none.
        Guarded([&] { return deletePluginObject_(index); }, 0);
        throw;
    }
}

void CModuleProxy::DeleteObject(std::unique_ptr<CPluginObject> entry) {
    if (entry == nullptr) {
        return;
    }
    const int32_t index = entry->GetIndex();
    // The entry is destroyed first, and only then is its plug-in object deleted by index.
    entry.reset();
    if (deletePluginObject_ != nullptr) {
        Guarded([&] { return deletePluginObject_(index); }, 0);
    }
}

}  // namespace CObjectModule
