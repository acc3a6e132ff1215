#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CConnector;
class CDeviceObject;
class CObjectModuleManager;

// What the command processor needs from the program around it (the device helper): the job's
// protocol session, the device objects it reads, creates, removes and saves, and the loaded
// plug-in types. Called on the job's worker thread; an implementation locks what it shares.
class CCommandJobHost {
public:
    virtual ~CCommandJobHost() = default;

    virtual CConnector& GetConnector() = 0;
    // The answer time-out of a device command, in milliseconds.
    virtual int GetAnswerTimeoutMs() const = 0;
    virtual const CObjectModuleManager& GetModuleManager() const = 0;

    virtual CDeviceObject* FindObject(int32_t objectId) const = 0;
    // The first object of that kind below a transmitter with that Address.
    virtual CDeviceObject* FindChild(int32_t pid, int32_t address, int kind) const = 0;
    // A transmitter itself; else the transmitter the object belongs to (or null).
    virtual CDeviceObject* GetMasterTransmitter(CDeviceObject* object) const = 0;
    // The Address of the partition's master control panel, or -1.
    virtual int32_t GetPartitionMasterAddress(CDeviceObject* partition) const = 0;
    // Appends every object below the object's DeviceID, of that kind (-1: any), in list order.
    virtual void CollectRelatedObjects(CDeviceObject* object, int kind,
                                       std::vector<CDeviceObject*>& objects) const = 0;

    // The calls below save the store. A save that memory runs out for sets `lackOfMemory` to the
    // line that tells it, and the user is not told otherwise; any other failure is told to the
    // user as the program tells failed saves, and leaves it empty. What was changed in memory
    // stays changed either way.

    // A new object of that type with a new ID, saved; null when the plug-in refuses. Throws
    // std::bad_alloc when memory runs out for it (in the program or in the plug-in); nothing of
    // it is left then.
    virtual CDeviceObject* CreateObject(std::string_view typeId, std::string& lackOfMemory) = 0;
    // Removes what lies below a transmitter; `skipUnlisted` keeps types with flag 0x40000 and
    // the control-group bus.
    virtual void RemoveObjectTree(CDeviceObject* transmitter, bool skipUnlisted,
                                  std::string& lackOfMemory) = 0;
    // Removes one object from the list and the store.
    virtual void RemoveObject(CDeviceObject* object, std::string& lackOfMemory) = 0;
    // Saves the object to the store; false when it is not saved.
    virtual bool SaveObject(CDeviceObject* object, std::string& lackOfMemory) = 0;
};
