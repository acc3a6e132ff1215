#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "IrvakPluginApi.h"
#include "base/Config.h"
#include "plugin_framework/DeviceParameterTable.h"
#include "plugin_framework/Parameter.h"

// One entry of a device class's command table.
struct CommandTableEntry {
    int32_t code;
    uint32_t mask;  // kCommandMaskWrite, kCommandMaskRead, or 0: listed only when no mask is asked
};
inline constexpr uint32_t kCommandMaskRead = 1;
inline constexpr uint32_t kCommandMaskWrite = 2;

// What CDevice::ProcessCommand is asked to do with a command block.
enum class CommandDirection {
    Parse = 0,  // take a read command's answer block into the parameters
    Build = 1,  // build a write command's block from the parameters
};

// Base of every device class of a plug-in. A device object holds its configuration (identity
// keys such as "ID", "DeviceID", "PID", "Address" in one section named by the type id), its
// parameter table, its last error and the program's callback.
//
// A device class:
//  - builds its parameter table in its constructor (AddParameterGroup, AddParameter,
//    AddChoiceParameter), in the order the program stores and exports them; inside
//    ShareTypeParameters the first object of the type builds it and the later ones share it;
//  - overrides ProcessCommand to build and parse its command blocks;
//  - overrides GetCommandTable / GetNameTable when they are not empty, and Query when it answers
//    family queries (request 8).
// Objects are created, numbered and destroyed by the plug-in's allocator (DeviceAllocator.h).
//
// Threads: the program drives one object from its user-interface thread and, during a connection
// job, from the job's worker thread, never both at once; parameters take no lock. The
// configuration takes one: the program's station thread also reads every object's DeviceID,
// while a job's worker may be writing keys. The host callback and the last error may be read
// from any thread.
class CDevice {
public:
    class Allocator;

    explicit CDevice(Allocator& allocator);
    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;
    virtual ~CDevice();

    // ---- What device classes override ----

    // Builds (direction Build) or parses (direction Parse) the block of a command code. `block` is
    // the caller's buffer: for Build the room for the block, for Parse the received answer.
    // `length` receives the block's size. Returns false for a code the class does not know, a
    // buffer too small for the block, or values that cannot be encoded (set the last error).
    virtual bool ProcessCommand(int32_t code, CommandDirection direction, std::span<uint8_t> block,
                                uint32_t& length);
    virtual std::span<const CommandTableEntry> GetCommandTable() const;
    // The type ids that the user may add by hand below a device of this class.
    virtual std::span<const std::string_view> GetNameTable() const;
    // A family query (request 8). The query's output is the caller's; write with WriteQueryOutput.
    // The base answers success and writes nothing.
    virtual bool Query(PluginQuery& query);
    virtual bool OnRequest6();
    virtual bool OnRequest7();
    // Called after a configuration key was stored (request 1 or SetConfigValue), so that a class
    // can take a setting that the program hands its objects this way. The base does nothing.
    virtual void OnConfigValueSet(std::string_view key, std::string_view value);

    // ---- Identity ----

    // The plug-in type id; also the name of the configuration section.
    const std::string& GetTypeId() const;
    // The name passed with every callback (the type id once the object is created).
    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int32_t GetLastError() const { return lastError_.load(std::memory_order_relaxed); }
    // The decimal value of the configuration key "ID"; false while the key is missing or empty.
    bool GetObjectId(int32_t& id) const;

    // ---- Configuration (requests 0 and 1) ----

    bool GetConfigValue(std::string_view key, std::string& value) const;
    void SetConfigValue(std::string_view key, std::string_view value);
    bool RemoveConfigValue(std::string_view key);
    // The value of a key, or for an empty key every entry as key "=" value CR LF. False for a
    // missing key.
    bool ExportConfig(std::string_view key, std::string& text) const;
    // Lines of key "=" value (CR LF apart); both sides trimmed; lines without "=" or starting
    // with "=" are skipped.
    void ImportConfig(std::string_view text);

    // ---- Parameter table ----

    void AddParameterGroup(int32_t id, std::string caption);
    // Appends a parameter; null (and nothing added) when the id exists. The pointer stays valid
    // only until the next addition.
    CParameter* AddParameter(int32_t id, int32_t groupId, std::string caption, int32_t commandCode,
                             std::string_view defaultValue = {}, int32_t flag = 1);
    CParameter* AddParameter(CParameterInfo parameter);
    CParameter* AddChoiceParameter(int32_t id, int32_t groupId, std::string caption,
                                   int32_t commandCode, std::vector<std::string> labels,
                                   std::vector<std::string> values,
                                   std::string_view defaultValue = {}, int32_t flag = 1);

    CParameter* FindParameter(int32_t id);
    const CParameter* FindParameter(int32_t id) const;
    const std::vector<CParameter>& GetParameters() const { return parameters_; }
    const std::vector<ParameterGroup>& GetParameterGroups() const;
    // Appends the parameters of a group, in table order.
    void CollectGroupParameters(int32_t groupId, std::vector<CParameter*>& parameters);

    // ---- Parameter values, for codecs and pages ----

    bool GetParameterValue(int32_t id, std::string& value) const;
    // The value text; empty for a missing parameter.
    std::string GetParameterText(int32_t id) const;
    // The leading decimal number of the value (as atoi reads it: no number gives 0);
    // `missing` for a missing parameter.
    int64_t GetParameterInt(int32_t id, int64_t missing = 0) const;
    // Stores a text; a parameter with choices takes it as a label and stores that label's value
    // (an unknown label leaves the value and still succeeds). With `notify` the program hears of
    // the change (host callback code 1). False for a missing parameter.
    bool SetParameterText(int32_t id, std::string_view text, bool notify = false);
    // Stores the decimal text of a number, with no choice mapping.
    bool SetParameterInt(int32_t id, int64_t number, bool notify = false);
    // Bit n of the value of parameter 257 (the transmitters' active notification channels).
    bool IsChannelEnabled(int n) const;

    // A value that is a ";"-list: read or replace one piece (Parameter.h).
    bool GetParameterListValue(int32_t id, std::string_view key, std::string& value) const;
    bool SetParameterListValue(int32_t id, std::string_view key, std::string_view value,
                               bool notify = false);
    // A value that is a ","-table: its items, and the whole table written back.
    std::vector<std::string> GetParameterTable(int32_t id) const;
    bool SetParameterTable(int32_t id, const std::vector<std::string>& items, bool notify = false);

    // Every parameter as its decimal id "=" value CR LF in table order (id -1), or one value.
    // False for a missing id.
    bool ExportParameters(int32_t id, std::string& text) const;
    // Lines of decimal id "=" value; each value is stored unchanged (no choice mapping); ids that
    // name no parameter are skipped.
    void ImportParameters(std::string_view text);

    // ---- Commands (requests 4, 5, 12, 13) ----

    bool BuildCommand(int32_t code, std::span<uint8_t> block, uint32_t& length);
    bool AcceptAnswer(int32_t code, std::span<uint8_t> block, uint32_t& length);
    // "code," for every command-table entry whose mask shares a bit with `mask`, or for every
    // entry when `mask` is 0.
    std::string ListCommandCodes(uint32_t mask) const;
    // The name table's type ids joined by CR LF.
    std::string ListNames() const;

    // ---- The program's callback ----

    void SetHostCallback(void* userValue, PluginHostCallback callback);
    // Sets the user value alone; the callback stays.
    void SetHostUserValue(void* userValue);
    // Calls the program; false without calling while the callback or the user value is missing,
    // and when the program answers 0.
    bool CallHost(int32_t code, const void* input, uint32_t inputSize, void* output,
                  uint32_t outputSize, uint32_t* outputLength) const;
    // Asks the program about an object (codes 3 to 7): the 32-bit object ID as input and an
    // output of `capacity` bytes; `answer` receives the bytes the program wrote.
    bool AskHost(int32_t code, int32_t objectId, std::vector<uint8_t>& answer,
                 uint32_t capacity = 4096) const;
    // Tells the program that a parameter was edited (code 1): {object ID, the parameter's command
    // code, or `fallbackCode` when it has none}. Nothing is sent before "ID" is set.
    bool NotifyParameterChanged(int32_t id, int32_t fallbackCode);
    // Tells the program which page tab is shown (code 2).
    bool ShowTabHelp(std::string_view caption) const;

protected:
    void SetLastError(int32_t error) { lastError_.store(error, std::memory_order_relaxed); }
    // Builds the parameter table with `build` (AddParameterGroup, AddParameter and
    // AddChoiceParameter on this object, nothing else) for the first object of the type; every
    // later object of the type shares that table and gets only its own values, the defaults.
    // The table of an object must not depend on anything but its type.
    void ShareTypeParameters(const std::function<void()>& build);

private:
    // The table to add to: this object's own, copied from the shared one first.
    CDeviceParameterTable& OwnTable();

    Allocator& allocator_;
    mutable std::mutex configLock_;  // guards config_
    CConfig config_{CConfig::InMemory{}};
    std::atomic<int32_t> lastError_{0};
    std::atomic<PluginHostCallback> callback_{nullptr};
    std::atomic<void*> userValue_{nullptr};
    std::string name_;
    std::shared_ptr<const CDeviceParameterTable> table_;  // null until the first addition
    std::shared_ptr<CDeviceParameterTable> ownTable_;     // table_ while it is this object's own
    std::vector<CParameter> parameters_;                  // one for each of table_'s, in order
};

// Writes a family query's answer into the caller's output: false (nothing written, output
// length 0) when the output is missing or smaller than the data.
bool WriteQueryOutput(PluginQuery& query, const void* data, size_t size);
// The 32-bit integers of a query's input, read only within its stated size.
std::vector<int32_t> ReadQueryInts(const PluginQuery& query);
