#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/FreeSlots.h"
#include "base/LogFile.h"
#include "host/ModuleProxy.h"
#include "host/PluginObject.h"

// The plug-in host: loads the device plug-ins of one folder, checks that each is a device plug-in
// of this system and unique, creates and deletes plug-in objects and keeps their entries.
// Loading, creation, deletion and the lists are serialised by one lock; requests take none.
class CObjectModuleManager {
public:
    // Plug-ins are loaded only from `folder` (the program passes GetProgramPluginFolder()); each
    // must report `className` ("IrvakSystemDevice").
    CObjectModuleManager(std::string className, std::string folder);
    CObjectModuleManager(const CObjectModuleManager&) = delete;
    CObjectModuleManager& operator=(const CObjectModuleManager&) = delete;
    // Deletes every plug-in object, then unloads every plug-in.
    virtual ~CObjectModuleManager();

    // Loads every "*.so" of the folder in name order. A library that lacks an entry point,
    // throws in PluginLoad, reports another class or a type id already loaded is freed again.
    // True also when the folder holds no plug-in.
    bool LoadAll();

    // The first loaded module of that type id, or null.
    CObjectModule::CModuleProxy* FindModule(std::string_view typeId) const;
    size_t GetModuleCount() const;
    // Type id, display name and type code of every module in load order; false (with what was
    // gathered so far) when a module's information cannot be read.
    bool GetModuleLists(std::vector<std::string>& typeIds, std::vector<std::string>* displayNames,
                        std::vector<uint32_t>* typeCodes) const;

    // A new plug-in object of that type id with its name and ID text; its entry index is written
    // to `entryIndex` (the first free entry is reused). Null for an empty type id or name, an
    // unknown type id or a plug-in that refuses. Throws std::bad_alloc when memory runs out for
    // the object, in the plug-in or here; nothing is made then.
    CPluginObject* CreateObject(std::string_view typeId, std::string_view name,
                                std::string_view idText, int32_t& entryIndex);
    // Deletes the plug-in object of an entry; false for an index outside the entries.
    bool DeleteObject(int32_t entryIndex);
    // The entry of an index, or null; valid until that entry is deleted.
    CPluginObject* GetPluginObject(int32_t entryIndex) const;

    const std::string& GetFolder() const { return folder_; }
    // The manager's log of loaded plug-ins and created objects. The program never opens it, so
    // its lines are dropped; a test may.
    CLogFile& GetLog() { return log_; }
    // The folder "plugins" beside the running executable: the only place the program loads
    // plug-ins from (never the current directory, which could hold any library).
    static std::string GetProgramPluginFolder();

private:
    CObjectModule::CModuleProxy* FindModuleLocked(std::string_view typeId) const;

    const std::string className_;
    const std::string folder_;
    mutable std::mutex lock_;
    std::vector<std::unique_ptr<CPluginObject>> entries_;
    CFreeSlots freeEntries_;  // the null slots of entries_
    std::vector<std::unique_ptr<CObjectModule::CModuleProxy>> modules_;
    // The modules by the type id each reported when it was loaded (a type id is loaded once).
    std::map<std::string, CObjectModule::CModuleProxy*, std::less<>> modulesByTypeId_;
    CLogFile log_;  // never opened: its lines are dropped
};
