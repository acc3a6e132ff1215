/*
 * Loads the device plug-in libraries of one folder into module proxies, keeps each one that
 * reports the expected class name and a type id not yet seen, and hands out plug-in objects in a
 * table of slots. modules_ owns the proxies in load order, and modulesByTypeId_ looks up the same
 * pointers by type id. entries_ owns the objects by index, and freeEntries_ records which null
 * slots are reused. Every public method takes lock_, and FindModuleLocked expects the caller to
 * hold it. The destructor deletes all objects before any proxy is unloaded.
 */
#include "host/ObjectModuleManager.h"

#include <new>

#include "base/FileHelpers.h"

using CObjectModule::CModuleProxy;

namespace {

// Plug-in information may hold null strings; this turns them into "" so that both the log's format
// and std::string construction get a valid text.
const char* OrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

}  // namespace

std::string CObjectModuleManager::GetProgramPluginFolder() {
    // Built from the executable's folder, so the result does not depend on the current directory.
    // The test expects the build folder plus "/tests/plugins".
    return JoinPath(GetExecutableFolder(), "plugins");
}

CObjectModuleManager::CObjectModuleManager(std::string className, std::string folder)
    : className_(std::move(className)), folder_(std::move(folder)) {}

CObjectModuleManager::~CObjectModuleManager() {
    std::lock_guard lock(lock_);
    // Every object goes before any library: its code lives in the library.
    for (auto& entry : entries_) {
        if (entry != nullptr) {
            // Each object goes back to the proxy that created it. Slots left null by DeleteObject
            // are skipped.
            entry->GetModule()->DeleteObject(std::move(entry));
        }
    }
    entries_.clear();
    freeEntries_.Clear();
    // The map holds raw pointers into modules_, so it is emptied before the proxies are unloaded
    // and destroyed.
    modulesByTypeId_.clear();
    for (auto& module : modules_) {
        module->Unload();
    }
    modules_.clear();
}

bool CObjectModuleManager::LoadAll() {
    std::lock_guard lock(lock_);
    // An empty folder loads nothing and still succeeds, rather than searching some default place.
    if (folder_.empty()) {
        return true;  // never the current directory
    }
    std::vector<std::string> paths;
    // The order of `paths` is the load order, and it decides which library wins a duplicate type
    // id.
    FindFiles(folder_, "*.so", paths, true);
    for (const std::string& path : paths) {
        auto module = std::make_unique<CModuleProxy>();
        // On every `continue` the unique_ptr destroys the proxy at the end of the iteration. The
        // duplicate test shows that the losing library is unloaded at once.
        if (!module->Load(path)) {
            continue;
        }
        const char* className = module->GetClassName();
        if (className == nullptr || className_ != className) {
            continue;
        }
        const char* typeId = module->GetTypeId();
        // The first library found for a type id is kept. A later one with the same id is dropped
        // even though its PluginLoad has already run.
        if (typeId == nullptr || FindModuleLocked(typeId) != nullptr) {
            continue;
        }
        PluginInfo info;
        // Unreadable information only suppresses the log line; the module is still registered.
        if (module->GetInfo(info)) {
            log_.Printf("Load device plugin: %s - %s (%s, version: %s)", path.c_str(),
                        OrEmpty(info.displayName), OrEmpty(info.typeId), OrEmpty(info.version));
        }
        // The map key is a copy of typeId. The stored pointer stays valid after the move, because
        // the unique_ptr in modules_ owns the same proxy.
        modulesByTypeId_.emplace(typeId, module.get());
        modules_.push_back(std::move(module));
    }
    return true;
}

// Lookup by string_view works through std::less<> without building a std::string. The caller must
// hold lock_.
CModuleProxy* CObjectModuleManager::FindModuleLocked(std::string_view typeId) const {
    auto it = modulesByTypeId_.find(typeId);
    return it != modulesByTypeId_.end() ? it->second : nullptr;
}

CModuleProxy* CObjectModuleManager::FindModule(std::string_view typeId) const {
    std::lock_guard lock(lock_);
    // The pointer is used after the lock is released. It remains valid because modules are removed
    // only in the destructor.
    return FindModuleLocked(typeId);
}

size_t CObjectModuleManager::GetModuleCount() const {
    std::lock_guard lock(lock_);
    return modules_.size();
}

bool CObjectModuleManager::GetModuleLists(std::vector<std::string>& typeIds,
                                          std::vector<std::string>* displayNames,
                                          std::vector<uint32_t>* typeCodes) const {
    std::lock_guard lock(lock_);
    for (const auto& module : modules_) {
        PluginInfo info;
        // The output vectors are appended to, not cleared. On failure they keep what earlier
        // modules gave, and all requested vectors stay the same length.
        if (!module->GetInfo(info)) {
            return false;
        }
        typeIds.emplace_back(OrEmpty(info.typeId));
        if (displayNames != nullptr) {
            displayNames->emplace_back(OrEmpty(info.displayName));
        }
        if (typeCodes != nullptr) {
            typeCodes->push_back(info.typeCode);
        }
    }
    return true;
}

CPluginObject* CObjectModuleManager::CreateObject(std::string_view typeId, std::string_view name,
                                                  std::string_view idText, int32_t& entryIndex) {
    // Checked before any lock or plug-in call. On every null return entryIndex is left untouched.
    if (typeId.empty() || name.empty()) {
        return nullptr;
    }
    std::lock_guard lock(lock_);
    CModuleProxy* module = FindModuleLocked(typeId);
    if (module == nullptr) {
        return nullptr;
    }
    // Room for the entry first: once the plug-in has made its object, keeping it cannot fail.
    if (entries_.size() == entries_.capacity()) {
        // Capacity grows ahead of the plug-in call (0 to 1, 1 to 3, 3 to 7), so a throw here
        // happens before any object exists. The push_back below then cannot reallocate.
        entries_.reserve(entries_.size() * 2 + 1);
    }
    std::unique_ptr<CPluginObject> entry =
        module->CreateObject(std::string(name), std::string(idText));
    if (entry == nullptr) {
        return nullptr;
    }
    // Logged before the entry is listed: a line that memory runs out for takes the new object
    // with it, rather than leaving it listed under an index the caller never learns.
    try {
        // "%.*s" with explicit lengths, because a string_view need not be zero-terminated.
        log_.Printf("Allocate device: %.*s (%.*s)", static_cast<int>(name.size()), name.data(),
                    static_cast<int>(typeId.size()), typeId.data());
    } catch (...) {
        // The unlisted object is returned to its plug-in before the exception goes on, so no
        // object is left without an entry.
        module->DeleteObject(std::move(entry));
        throw;
    }
    CPluginObject* created = entry.get();
    // The lowest free slot is reused, or else a new slot is appended. For example, with entries 0
    // and 1 and entry 0 deleted, the next object gets index 0.
    const size_t slot = freeEntries_.TakeLowest().value_or(entries_.size());
    if (slot == entries_.size()) {
        entries_.push_back(std::move(entry));
    } else {
        entries_[slot] = std::move(entry);
    }
    entryIndex = static_cast<int32_t>(slot);
    return created;
}

bool CObjectModuleManager::DeleteObject(int32_t entryIndex) {
    std::unique_ptr<CPluginObject> entry;
    {
        std::lock_guard lock(lock_);
        if (entryIndex < 0 || static_cast<size_t>(entryIndex) >= entries_.size()) {
            return false;
        }
        // The slot is left null. An entry that was already empty adds nothing to freeEntries_, so
        // one slot is never listed twice.
        entry = std::move(entries_[static_cast<size_t>(entryIndex)]);
        if (entry != nullptr) {
            try {
                // If Add throws, the slot stays null and is never handed out again. The object is
                // still deleted below.
                freeEntries_.Add(static_cast<size_t>(entryIndex));
            } catch (const std::bad_alloc&) {
                // Short of memory (an object is deleted from a destructor): the slot is not
                // reused.
            }
        }
    }
    // Outside the lock: deleting the object shown in the pages waits for the GUI thread, which
    // may itself be waiting for this lock.
    if (entry != nullptr) {
        CModuleProxy* module = entry->GetModule();
        // The object goes back to the proxy that made it, after the lock has been released.
        module->DeleteObject(std::move(entry));
    }
    return true;
}

CPluginObject* CObjectModuleManager::GetPluginObject(int32_t entryIndex) const {
    std::lock_guard lock(lock_);
    if (entryIndex < 0 || static_cast<size_t>(entryIndex) >= entries_.size()) {
        return nullptr;
    }
    // Null for a freed slot inside the range. Nothing keeps the object alive once the lock is
    // released.
    return entries_[static_cast<size_t>(entryIndex)].get();
}
