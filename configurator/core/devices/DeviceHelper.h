#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "IrvakPluginApi.h"
#include "base/Config.h"
#include "base/FileLock.h"
#include "base/LogFile.h"
#include "base/MemoryRoom.h"
#include "channels/LanConnectorDevice.h"
#include "channels/NetConnectorDevice.h"
#include "channels/PortConnectorDevice.h"
#include "channels/UsbConnectorDevice.h"
#include "devices/DeviceObject.h"
#include "devices/ServerStatusSource.h"
#include "devices/StoreFileBounds.h"
#include "devices/UserInterface.h"
#include "devices/XmlHelper.h"
#include "host/ObjectModuleManager.h"
#include "protocol/Connector.h"

class CLanServerClient;

// The folders of a device helper.
struct DeviceHelperFolders {
    // The ini store, devices.xml, templates and IrvakConfigurator.xml; empty: the current
    // directory.
    std::string data;
    // Where plug-ins are loaded from; empty: the folder "plugins" beside the program.
    std::string plugins;
    // Where the files that come with the program lie (IrvakConfigurator.xml when the data
    // folder has none); empty: the program's folder.
    std::string program = {};
};

// The core's central object: the ini store, the protocol session and its five channels, the
// plug-in host, the object store document and the device objects of the tree. It is also the
// program's side of the plug-ins' host callback.
//
// Threads: the user-interface thread creates, edits and removes objects; a connection job's
// worker looks objects up, saves them and may remove and create them; a station thread
// refreshes server states. Every change and every walk of the object list and every change of
// the store document holds the helper's lock (recursive: a plug-in called under it may call
// back). A pointer to a record stays valid until that record is removed.
class CDeviceHelper {
public:
    // Holds the helper's lock. Records removed meanwhile are deleted when the outermost holder
    // lets go, after the lock is released: deleting a plug-in object whose pages are shown waits
    // for the user-interface thread, which may itself be waiting for the lock.
    class CListLock {
    public:
        explicit CListLock(const CDeviceHelper& helper);
        CListLock(const CListLock&) = delete;
        CListLock& operator=(const CListLock&) = delete;
        ~CListLock();

    private:
        const CDeviceHelper& helper_;
    };

    static constexpr const char* kIniFileName = "IrvakConfigurator.ini";
    static constexpr const char* kStoreFileName = "devices.xml";
    // The file of the lock that holds the store, beside it (see LoadStore).
    static constexpr const char* kStoreLockFileName = ".devices.xml.lock";
    static constexpr const char* kTabTextFileName = "IrvakConfigurator.xml";
    // The name every new plug-in object is created with.
    static constexpr const char* kNewObjectName = "Новый модуль";

    // Settings in section Main handed to new objects or given to them.
    static constexpr const char* kMainSection = "Main";
    static constexpr const char* kDefaultPasswordKey = "DefaultPassword";
    static constexpr const char* kDefaultPassword = "85207";
    static constexpr const char* kDefaultSimPinKey = "DefaultSimPin";
    static constexpr const char* kDefaultSimPin = "8461";
    static constexpr const char* kDefaultServiceCodeKey = "DefaultServiceCode";
    static constexpr const char* kDefaultServiceCode = "4073";
    // The answer time-out of a device command, in seconds.
    static constexpr const char* kTimeoutKey = "Timeout";
    static constexpr int kDefaultTimeoutSeconds = 5;

    using Folders = DeviceHelperFolders;

    // Builds the members, reads IrvakConfigurator.ini and makes the Port channel, with a fresh
    // stream protocol, the connector's channel. Plug-ins and store are loaded by LoadStore.
    explicit CDeviceHelper(CUserInterface& ui, Folders folders = {});
    CDeviceHelper(const CDeviceHelper&) = delete;
    CDeviceHelper& operator=(const CDeviceHelper&) = delete;
    virtual ~CDeviceHelper();

    // ---- The object store ----

    // Takes the store for this helper (a lock on the hidden file ".<name>.lock" beside the file
    // the store's path names, kStoreLockFileName unless it is a link; held until the helper
    // goes), loads the plug-ins, then devices.xml, and creates an object for every listitem with
    // ID and Type whose plug-in accepts it. A missing file is created with the empty list; a file
    // that does not parse is renamed aside (and the user told) and the store starts empty. A file
    // that cannot be read (see XmlLoadResult::kRefused) or whose objects there is no memory for
    // is refused: the user is told, the store starts empty and the file is never saved over.
    // A store that another copy of the program holds is neither read nor written: false, with
    // IsStoreHeldElsewhere true (the program then tells the user and ends), whichever user made
    // the lock file. Where the lock cannot be had (a file system that keeps no locks, a folder
    // that cannot be written and holds no lock file), the store is loaded all the same and the
    // reason logged.
    // A save replaces only the file the helper last read or wrote: another program's file found
    // in its place is kept aside as "devices.xml.changed-<date>", the user told, and the save
    // goes on (CXmlHelper::SaveXmlFile); templates and the ini file are saved the same way. A
    // file only touched, or written with the bytes it held, is no change.
    bool LoadStore();
    // Whether LoadStore found the store held by another copy of the program, and that copy's
    // process number (0 when it cannot be known).
    bool IsStoreHeldElsewhere() const {
        return storeLock_.GetState() == CFileLock::State::kHeldElsewhere;
    }
    pid_t GetStoreHolder() const { return storeLock_.GetHolder(); }
    // The memory that loading the store must leave free for the rest of the program (a window's
    // threads and painting): a store or template whose loading would not leave it is refused
    // unread (see StoreFileBounds), and while the store is read and its objects made it is held,
    // so that a store that still does not leave it is refused as one there is no memory for. 0
    // by default.
    void SetRoomAfterStore(size_t bytes) { roomAfterStore_ = bytes; }
    // The same for memory itself, where the kernel ends a process that outgrows the machine or
    // its control group: a store whose load (estimated from its text and from what the plug-ins'
    // objects take, see StoreLoadMemory) would not leave it is refused before it is parsed, or,
    // once the plug-ins tell what their objects take, before any object is made. 0 by default.
    void SetMemoryAfterStore(size_t bytes) { memoryAfterStore_ = bytes; }
    // Gives up the store read at start-up, whose objects (the device tree's included) there is no
    // memory for: every object goes, the store starts empty, the file is never saved over and the
    // user is told why (`error`, an errno). Call it before any page shows one of the objects.
    void RefuseStoreInMemory(int error);
    // The first element of the list whose ID is `objectId`; with `create`, a new listitem (with
    // Type when given) is appended when there is none.
    TiXmlElement* FindListItem(int32_t objectId, bool create, const char* typeId);
    // Writes the object's vars into its listitem and saves the store; false when it has no
    // listitem or the file cannot be written. A failed save is told to the user, memory that runs
    // out for it too ("недостаточно памяти"): the file stays as it was, and the object keeps its
    // values. With `lackOfMemory`, a save that memory runs out for is not told to the user but
    // put there as a line: "Не удалось сохранить файл "<path>": недостаточно памяти".
    bool SaveObject(CDeviceObject* object, std::string* lackOfMemory = nullptr);
    // Removes the object from the list, deletes it with its plug-in object, removes its listitem
    // and saves the store (a failed save is told, and the object stays removed; with
    // `lackOfMemory` one that memory runs out for is put there as SaveObject puts it). Throws
    // std::bad_alloc only when memory runs out before anything is removed.
    void RemoveObject(CDeviceObject* object, std::string* lackOfMemory = nullptr);
    // Reads the parameters of the template's first listitem of the object's type that imports.
    // When the file cannot be read or held in memory, `reason` (when given) tells why in Russian;
    // it stays empty when no listitem of the type imports.
    bool ApplyTemplate(CDeviceObject* object, const std::string& path,
                       std::string* reason = nullptr);
    // Writes the object's parameters into the template's listitem of its type (added with ID 0
    // when missing) and saves the template; on failure `reason` (when given) tells why in
    // Russian.
    bool SaveTemplate(CDeviceObject* object, const std::string& path,
                      std::string* reason = nullptr);
    // The Type of every listitem of a template; false when it cannot be read or has no list.
    bool ListTemplateTypes(const std::string& path, std::vector<std::string>& types);
    // The help text of a page tab from IrvakConfigurator.xml, lines apart by CR LF; type id "/"
    // caption when the file has none. The file of the data folder is read; when there is none,
    // the one that comes with the program.
    std::string GetTabText(std::string_view typeId, std::string_view caption);

    // ---- Device objects ----

    // A new object: -1 gives it an ID above every ID in use. With a listitem the object is read
    // from it as stored and nothing is written back; without, it gets the default password of
    // the settings and a new listitem, and the store is saved.
    // Null when the ID is taken or not positive, or the plug-in refuses. Throws std::bad_alloc
    // when memory runs out for the object, in the program or in the plug-in (at its creation or
    // in a request that sets it up); nothing of it is left then, no listitem either, and the
    // store file is as it was. The object's pages are not made here: the lock is held, and
    // making pages waits for the GUI thread, which may be waiting for the lock. The user
    // interface makes them (CDeviceObject::CreatePages, request 9) on the GUI thread, without
    // the lock, at the latest when it first shows the object.
    // A save of the new object that fails is told and leaves the object made; with
    // `lackOfMemory`, one that memory runs out for is put there as SaveObject puts it.
    CDeviceObject* CreateObject(int32_t objectId, std::string_view typeId, TiXmlElement* listItem,
                                std::string* lackOfMemory = nullptr);
    CDeviceObject* FindObject(int32_t objectId) const;
    // The first record with that DeviceID.
    CDeviceObject* FindObjectByDeviceID(int32_t deviceId) const;
    // A transmitter itself; else the transmitter whose DeviceID is the object's PID (or null).
    CDeviceObject* GetMasterTransmitter(CDeviceObject* object) const;
    // Appends every record below the object's DeviceID (PID equal to it), of that kind (-1: any).
    void CollectRelatedObjects(CDeviceObject* object, int kind,
                               std::vector<CDeviceObject*>& objects) const;
    // The first record below a transmitter; `skipUnlisted` passes over what the device's
    // configuration never names: types with flag 0x40000 and the control-group bus.
    CDeviceObject* FindTransmitterChild(int32_t pid, bool skipUnlisted) const;
    // The first record below a transmitter with that Partition.
    CDeviceObject* FindPartitionMember(int32_t pid, int32_t partition) const;
    // The first record of that kind below a transmitter with that Address.
    CDeviceObject* FindChild(int32_t pid, int32_t address, int kind) const;
    // Removes what lies below a transmitter or a partition; the object itself stays. Each
    // removal saves as RemoveObject does; `lackOfMemory` tells the last save's, as each save
    // writes the whole store.
    void RemoveObjectTree(CDeviceObject* object, bool skipUnlisted,
                          std::string* lackOfMemory = nullptr);
    // The Address of the partition's master control panel, or -1.
    int32_t GetPartitionMasterAddress(CDeviceObject* partition) const;
    // Queues the object's command in its transmitter's pending list (once per object and code);
    // false only when there is no transmitter.
    bool AddPendingCommand(CDeviceObject* object, int32_t code);
    // ---- The family of a transmitter (the context menu's look-ups) ----

    // The Address of every partition below a transmitter, in list order; false for an object
    // that is not a transmitter.
    bool CollectPartitionNumbers(CDeviceObject* transmitter, std::vector<int32_t>& numbers) const;
    // The Address of every control panel and extension module below a transmitter.
    bool CollectPanelAndModuleAddresses(CDeviceObject* transmitter,
                                        std::vector<int32_t>& addresses) const;
    // The first child of the transmitter that owns a partition number: a partition with that
    // Address or a module whose address list holds it.
    CDeviceObject* FindAddressOwner(int32_t pid, int32_t number) const;
    // The master control panel of a partition of a transmitter.
    CDeviceObject* FindMasterPanel(int32_t pid, int32_t partition) const;
    // The control panels below a transmitter that have control outputs.
    bool CollectPanelsWithOutputs(CDeviceObject* transmitter,
                                  std::vector<CDeviceObject*>& panels) const;
    // The type id of the child a type makes first: "SPI<tail>" gives "PAR<tail>", "PAR<tail>"
    // gives "PKP<tail>"; empty for any other kind.
    static std::string GetChildTypeId(std::string_view typeId);
    // The type id and display name of every loaded plug-in of a kind, in load order; with
    // `allowed`, only the type ids it names.
    void ListDeviceTypes(std::vector<std::string>& typeIds, std::vector<std::string>& names,
                         int kind, const std::vector<std::string>* allowed) const;

    // Reads a transmitter's server state anew; true when it changed.
    bool RefreshServerStatus(CDeviceObject* object);
    // The records in list order.
    std::vector<CDeviceObject*> GetObjects() const;

    // ---- Settings of the connection jobs (configurator/core/jobs) ----

    // The answer time-out of a device command: `Timeout` of section Main (seconds) in
    // milliseconds, read anew on every call, unless an override is set.
    int GetAnswerTimeoutMs() const;
    // A time-out in milliseconds to use instead (tests); 0: none.
    void SetAnswerTimeoutOverride(int milliseconds) { answerTimeoutOverrideMs_ = milliseconds; }

    // ---- Host callback ----

    // Given to every plug-in object; the user value is the helper. Nonzero when handled.
    static int32_t HostCallback(void* userValue, const char* typeId, int32_t code,
                                const void* input, uint32_t inputSize, void* output,
                                uint32_t outputSize, uint32_t* outputLength);
    bool OnPluginCallback(std::string_view typeId, int32_t code, const void* input,
                          uint32_t inputSize, void* output, uint32_t outputSize,
                          uint32_t* outputLength);

    // ---- Members ----

    CConfig& GetConfig() { return config_; }
    CConnector& GetConnector() { return connector_; }
    CPortConnectorDevice& GetPortChannel() { return portChannel_; }
    CUsbConnectorDevice& GetUsbChannel() { return usbChannel_; }
    CPortConnectorDevice& GetModemChannel() { return modemChannel_; }
    CLanConnectorDevice& GetLanChannel() { return lanChannel_; }
    CNetConnectorDevice& GetNetChannel() { return netChannel_; }
    CObjectModuleManager& GetModuleManager() { return modules_; }
    CUserInterface& GetUserInterface() { return ui_; }
    const std::string& GetFolder() const { return folder_; }
    const std::string& GetProgramFolder() const { return programFolder_; }
    std::string GetStorePath() const;

    // The station server session, or null for none: the source of server states and the LAN
    // channel's connection. Neither is owned.
    void SetStationAdapter(CServerStatusSource* status, CLanServerClient* lan);
    std::string GetDefaultPassword() const;

private:
    template <typename Match>
    CDeviceObject* FindFirst(Match&& match) const;
    CDeviceObject* FindTransmitter(int32_t deviceId) const;
    int32_t NextObjectId();
    // The configuration lines every object gets at creation.
    std::string MakeCreationConfig(int32_t objectId) const;
    // Saves the store; a failure is told as ChangeAndSaveStore tells it.
    bool SaveStore(std::string* lackOfMemory = nullptr);
    // Runs `change` on the store document and saves it. Memory that runs out in either fails the
    // save as any other failure does: told to the user, or with `lackOfMemory` put there (see
    // SaveObject); the file stays as it was.
    template <typename Change>
    bool ChangeAndSaveStore(Change&& change, std::string* lackOfMemory);
    // Saves a document to its file; false, logged, with `error` the reason in Russian and errno
    // set, when it cannot be written or memory runs out anywhere in the save (ENOMEM). Another
    // file found in its place and kept aside is told (TellFileKeptAside) with `consequence`.
    bool SaveXmlDocument(CXmlHelper& document, const std::string& path, std::string& error,
                         const char* consequence);
    // Takes the store's lock; false when another copy of the program holds it.
    bool HoldStore();
    // Tells the user, without waiting, that the file found at `path` was not the one the program
    // read or wrote, and was kept as `aside`; `consequence` says what was written in its place.
    void TellFileKeptAside(const std::string& path, const std::string& aside,
                           const char* consequence);
    // Loads the plug-ins and reads devices.xml into the document; the empty list when it is
    // missing, refused or does not parse. False when a new file cannot be written. The room held
    // for the rest of the program is given back before the user is told anything.
    bool ReadStoreFile(CMemoryReserve& room);
    bool WriteTemplate(CDeviceObject& object, const std::string& path, std::string* reason);
    // A template operation that memory ran out for: logged as `what`, and the reason given;
    // false.
    bool NoMemoryFor(const std::string& what, std::string* reason);
    // Sets `text` to the help text of a tab when IrvakConfigurator.xml has one.
    bool FindTabText(std::string_view typeId, std::string_view caption, std::string& text);
    // Loads an XML file into a document; the system's or the parser's own text of a file that
    // cannot be read or does not parse goes to the connector's log.
    XmlLoadResult LoadXmlDocument(CXmlHelper& document, const std::string& path,
                                  const WholeFileBounds& bounds = {},
                                  const CXmlHelper::TextCheck& check = {});
    // What a load of the store saw before it parsed the file.
    struct StoreLoadFigures {
        MemoryRoom room;
        StoreTextCounts counts;
    };
    // Loads the store or a template, files the program writes and reads back, within the memory
    // there is now beside the room the rest of the program needs (held already when `held`
    // holds it): refused unread by its size, and before the parse by what its text holds.
    XmlLoadResult LoadWrittenFile(CXmlHelper& document, const std::string& path,
                                  const CMemoryReserve* held = nullptr,
                                  StoreLoadFigures* figures = nullptr);
    // The memory that one more plug-in object of a type takes, measured on objects made and
    // deleted again; for an empty type id, that of the dearest type.
    size_t PluginObjectMemory(std::string_view typeId);
    // Takes a record out of the list; it is deleted when the lock is let go.
    void DeleteRecord(CDeviceObject* object);
    // Renames an unreadable file aside and tells the user; false when it could not be moved.
    // The document read from it then expects no file there.
    bool KeepUnreadableFile(CXmlHelper& document, const std::string& path,
                            const std::string& reason, const std::string& consequence);
    // Tells the user that a file is not read, for a reason that renaming it aside would not mend
    // (a folder, a named pipe or a device, a file above the size bound, no right to read it), and
    // that it stays as it is.
    void RefuseFile(const std::string& path, const std::string& reason);
    void FillDeviceRecord(const CDeviceObject* object, DeviceRecord& record) const;
    bool AnswerSiblingQuery(int32_t code, CDeviceObject* asking, void* output, uint32_t outputSize,
                            uint32_t* outputLength);

    CUserInterface& ui_;
    const std::string folder_;
    const std::string programFolder_;
    // Held from LoadStore on, and let go last.
    CFileLock storeLock_;
    CConfig config_;
    CLogFile log_;  // never opened
    CConnector connector_;
    CPortConnectorDevice portChannel_;
    CUsbConnectorDevice usbChannel_;
    CPortConnectorDevice modemChannel_;
    CLanConnectorDevice lanChannel_;
    CNetConnectorDevice netChannel_;
    CObjectModuleManager modules_;
    std::vector<std::unique_ptr<CDeviceObject>> objects_;
    std::unordered_map<int32_t, CDeviceObject*> objectsById_;
    CXmlHelper store_;
    // False while devices.xml was refused, or did not parse and could not be moved aside: it must
    // not be replaced.
    bool storeWritable_ = true;
    size_t roomAfterStore_ = 0;
    size_t memoryAfterStore_ = 0;
    mutable std::recursive_mutex lock_;
    mutable int lockDepth_ = 0;                                    // under lock_
    mutable std::vector<std::unique_ptr<CDeviceObject>> removed_;  // under lock_
    std::atomic<CServerStatusSource*> serverStatus_{nullptr};
    std::atomic<int> answerTimeoutOverrideMs_{0};
};
