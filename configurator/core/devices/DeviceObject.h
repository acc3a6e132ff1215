#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "IrvakPluginApi.h"

class CObjectModuleManager;
class CPluginObject;
class TiXmlElement;

// The program's record of one device object of the tree. The object's real state (identity keys
// and parameters) lives in its plug-in object; this record holds where that object is, the
// object's name, its server state and, for a transmitter, the commands collected from page edits.
// Destroying the record deletes its plug-in object.
class CDeviceObject {
public:
    // Configuration keys of an object's identity.
    static constexpr const char* kIdKey = "ID";
    static constexpr const char* kDeviceIdKey = "DeviceID";
    static constexpr const char* kPidKey = "PID";
    static constexpr const char* kAddressKey = "Address";
    static constexpr const char* kPartitionKey = "Partition";
    static constexpr const char* kDeviceFlagsKey = "DeviceFlags";
    static constexpr const char* kVersionKey = "Version";
    static constexpr const char* kPhoneNumberKey = "PhoneNumber";
    static constexpr const char* kPasswordKey = "Password";
    // The store var of the object's name, which stays in this record.
    static constexpr const char* kNameVar = "Name";
    // The parameter that held the connection password in older stores.
    static constexpr int32_t kOldPasswordParameter = 4097;
    // Bit 0 of DeviceFlags: the master control panel of its partition.
    static constexpr int32_t kMasterFlag = 1;
    static constexpr uint32_t kAnswerSize = 4096;
    static constexpr size_t kMaxAddressListSize = kAnswerSize / sizeof(int32_t);

    // `host` must hold the plug-in object of `entryIndex` and outlive the record.
    CDeviceObject(CObjectModuleManager* host, int32_t entryIndex, int32_t objectId);
    CDeviceObject(const CDeviceObject&) = delete;
    CDeviceObject& operator=(const CDeviceObject&) = delete;
    ~CDeviceObject();

    int32_t GetObjectId() const { return objectId_; }
    int32_t GetEntryIndex() const { return entryIndex_; }
    std::string GetName() const;
    void SetName(std::string name);
    // The plug-in's page host window (request 9); null before the pages exist.
    void* GetPageHost() const { return pageHost_.load(); }
    // 0, 1 or 2 (Refreshed by CDeviceHelper::RefreshServerStatus).
    int32_t GetServerState() const { return serverState_.load(); }
    // Stores a new state; true when it differs from the old one.
    bool ExchangeServerState(int32_t state) { return serverState_.exchange(state) != state; }

    // ---- Identity from the plug-in ----
    const std::string& GetTypeId() const { return typeId_; }
    const std::string& GetDisplayName() const { return displayName_; }
    // The model number: the low 16 bits of the plug-in's type code.
    uint32_t GetTypeCode() const { return typeCode_ & IRVAK_TYPE_MODEL_MASK; }
    // The type flags: the type code without its low 16 bits.
    uint32_t GetTypeFlags() const { return typeCode_ & ~IRVAK_TYPE_MODEL_MASK; }
    // The device kind of the type id (kDeviceKindSpi and so on).
    int GetKind() const { return kind_; }

    // ---- Identity keys (configuration of the plug-in object) ----
    int32_t GetDeviceID() const;
    int32_t GetPID() const;
    bool SetPID(int32_t pid);
    int32_t GetAddress() const;
    bool SetAddress(int32_t address);
    int32_t GetPartition() const;
    bool SetPartition(int32_t partition);
    int32_t GetDeviceFlags() const;
    // DeviceFlags := set OR (old AND NOT clear).
    bool ModifyDeviceFlags(int32_t set, int32_t clear);
    int32_t GetVersion() const;
    bool SetVersion(int32_t version);
    std::string GetPhoneNumber() const;
    std::string GetPassword() const;

    // Whether a request to the plug-in object has failed because memory ran out inside the
    // plug-in, rather than being refused (CPluginObject::HasRunOutOfMemory).
    bool HasPluginRunOutOfMemory() const;

    // ---- Requests to the plug-in object; each returns the request's success ----
    bool GetConfigValue(std::string_view key, std::string& value) const;  // request 0
    bool SetConfigValue(std::string_view key, std::string_view value);    // request 1
    bool ImportConfig(std::string_view text);                             // request 1
    bool GetParameterValue(int32_t id, std::string& value) const;         // request 2
    bool GetAllParameters(std::string& text) const;                       // request 2, id -1
    bool ImportParameters(std::string_view text);                         // request 3
    // Requests 4 and 5: the command code as input, the block in the buffer; `length` is the
    // output length on success.
    bool BuildCommand(int32_t code, void* buffer, uint32_t size, uint32_t& length);
    bool AcceptAnswer(int32_t code, void* buffer, uint32_t size, uint32_t& length);
    // Request 9 under a parent window (null: none); the page host is kept in the record. Makes
    // the plug-in's pages the first time and returns the same host later. GUI thread only, and
    // never under the device helper's lock.
    bool CreatePages(void* parentWindow);
    // Request 10: the plug-in's pages show this object. GUI thread only, without the lock.
    bool AttachPages();
    // Request 11.
    bool SetHostCallback(void* userValue, PluginHostCallback callback);
    // Request 12: the command codes greater than 0 that match the mask.
    bool GetCommandCodes(uint32_t mask, std::vector<int32_t>& codes) const;

    // ---- Family queries (request 8) ----
    bool QueryIntList(std::vector<int32_t>& values) const;      // kind 1
    bool QueryAddressList(std::vector<int32_t>& values) const;  // kind 2
    // Kind 3; at most kMaxAddressListSize values are sent.
    bool SetAddressList(const std::vector<int32_t>& values);
    // Kind 4: each record with this object's Address (low byte) and ID filled in.
    bool QueryOutputRecords(std::vector<ControlOutputRecord>& records) const;
    // Kind 5: the records as the device gives them.
    bool QueryRecords(std::vector<ControlOutputRecord>& records) const;

    // The integer of the configuration value "LogicalAddress"; 0 when the plug-in has none.
    int32_t GetLogicalAddress() const;
    // Request 13: the type ids allowed below this object.
    bool GetFamilyNames(std::vector<std::string>& names) const;
    // Query kind 0 without buffers, sent to a new control panel before it is first saved.
    bool PostCreateQuery();

    // ---- The object store ----
    // Writes the object's vars into its listitem: unless `parametersOnly`, the identity vars
    // first, then one var per parameter. Values the plug-in refuses to tell keep their stored
    // vars; false then. Throws std::bad_alloc when memory runs out for a request of the values
    // inside the plug-in, as when it runs out in the program: what the listitem got before
    // holds the object's values.
    bool SaveToXml(TiXmlElement* listItem, bool parametersOnly) const;
    // Reads the vars of a listitem into the object (with `parametersOnly` the identity vars are
    // passed over); false when the identity or the parameters do not import. A password kept in
    // the old parameter 4097 moves into the "Password" key.
    bool LoadFromXml(const TiXmlElement* listItem, bool parametersOnly);

    // ---- Commands collected from page edits (kept in transmitter records) ----
    // Appends {object ID, code, 0} unless the same object ID and code are listed; true when added.
    bool AddPendingCommand(int32_t objectId, int32_t code);
    std::vector<CommandEntry> GetPendingCommands() const;
    void ClearPendingCommands();

private:
    int32_t GetIntKey(const char* key, int32_t missing) const;
    bool SetIntKey(const char* key, int32_t value);
    bool Query(int32_t kind, const void* input, uint32_t inputSize,
               std::vector<uint8_t>& answer) const;
    bool QueryInts(int32_t kind, std::vector<int32_t>& values) const;
    void MoveOldPassword();
    // A text request of the values to save; throws std::bad_alloc when memory ran out for this
    // request inside the plug-in, false when it refused.
    bool RequestValuesToSave(int32_t code, const void* input, uint32_t inputSize,
                             std::string& text) const;

    CObjectModuleManager* const host_;
    CPluginObject* const plugin_;  // owned by the host; deleted with this record
    const int32_t entryIndex_;
    const int32_t objectId_;
    std::string typeId_;
    std::string displayName_;
    uint32_t typeCode_ = 0;
    int kind_ = 0;
    std::atomic<void*> pageHost_{nullptr};
    std::atomic<int32_t> serverState_{0};
    mutable std::mutex lock_;  // guards the name and the pending commands
    std::string name_;
    std::vector<CommandEntry> pending_;
};

// Appends key "=" value CR LF to a key-value text. Line breaks inside the value are dropped, so
// that a value can never add a line of its own.
void AppendKeyValueLine(std::string& text, std::string_view key, std::string_view value);
