/*
 * Wraps one plug-in object that the host module manager owns and turns typed getters and setters
 * into text requests to it. Identity keys are read with an export-config request and written as
 * "key=value" lines through import-config, and parameters travel the same way under their own
 * request codes. Saving to XML asks once for all parameters and once for all identity keys, then
 * writes each one as a var. Loading collects the vars back into one config text and one parameter
 * text and imports the config first. The name and the pending commands live in the object itself
 * under lock_.
 */
#include "devices/DeviceObject.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "base/CodeTables.h"
#include "base/Config.h"
#include "base/TextHelpers.h"
#include "devices/XmlHelper.h"
#include "host/ModuleProxy.h"
#include "host/ObjectModuleManager.h"
#include "host/PluginObject.h"

namespace {

// Every written line ends in CR LF, and SaveToXml splits exported parameters on the same sequence,
// so the two must stay in step.
constexpr std::string_view kLineEnd = "\r\n";
// First buffer size used when one key's value is asked for; the whole config gets the larger
// plug-in text buffer instead.
constexpr uint32_t kValueBufferSize = 256;

// The identity vars in the order they are written, with the value of a key the plug-in object
// lacks.
struct IdentityVar {
    const char* key;
    // Written to XML when the exported config lacks the key; it matches the fallback the getters
    // below use (-1 for id, pid and address, 0 for the rest).
    const char* missing;
    // Numeric values are passed through LeadingInt on both save and load, so only the leading
    // number is kept.
    bool numeric;
};
// The order here is the order in which the vars appear in the saved XML.
constexpr IdentityVar kIdentityVars[] = {
    {CDeviceObject::kDeviceIdKey, "-1", true},   {CDeviceObject::kPidKey, "-1", true},
    {CDeviceObject::kAddressKey, "-1", true},    {CDeviceObject::kPartitionKey, "0", true},
    {CDeviceObject::kDeviceFlagsKey, "0", true}, {CDeviceObject::kVersionKey, "0", true},
    {CDeviceObject::kPhoneNumberKey, "", false}, {CDeviceObject::kPasswordKey, "", false},
};

// Linear search; nullptr means the name is not an identity key, so LoadFromXml treats it as a
// parameter id.
const IdentityVar* FindIdentityVar(std::string_view name) {
    for (const IdentityVar& var : kIdentityVars) {
        if (name == var.key) {
            return &var;
        }
    }
    return nullptr;
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

// CR and LF are dropped from the value so it cannot spill into a second line; the key is not
// filtered, so callers must pass a key without breaks. Example: key "Pid", value "12\r\n3" gives
// "Pid=123\r\n".
void AppendKeyValueLine(std::string& text, std::string_view key, std::string_view value) {
    text.append(key).append("=");
    for (char c : value) {
        if (c != '\r' && c != '\n') {
            text.push_back(c);
        }
    }
    text.append(kLineEnd);
}

// With a null host, or no plug-in object at entryIndex, plugin_ stays null and every request below
// returns false.
CDeviceObject::CDeviceObject(CObjectModuleManager* host, int32_t entryIndex, int32_t objectId)
    : host_(host),
      plugin_(host != nullptr ? host->GetPluginObject(entryIndex) : nullptr),
      entryIndex_(entryIndex),
      objectId_(objectId) {
    CObjectModule::CModuleProxy* module = plugin_ != nullptr ? plugin_->GetModule() : nullptr;
    PluginInfo info{};
    // Null strings in the info become empty, and if GetInfo fails the fields keep their prior
    // values; the kind is still derived from typeId_ either way.
    if (module != nullptr && module->GetInfo(info)) {
        typeId_ = info.typeId != nullptr ? info.typeId : "";
        displayName_ = info.displayName != nullptr ? info.displayName : "";
        typeCode_ = info.typeCode;
    }
    kind_ = GetDeviceKindOfTypeId(typeId_);
}

CDeviceObject::~CDeviceObject() {
    // The host object at entryIndex is deleted only when a plug-in object was obtained for it.
    if (host_ != nullptr && plugin_ != nullptr) {
        host_->DeleteObject(entryIndex_);
    }
}

std::string CDeviceObject::GetName() const {
    // Returns a copy taken under lock_, so the caller keeps no reference into name_.
    std::lock_guard lock(lock_);
    return name_;
}

void CDeviceObject::SetName(std::string name) {
    std::lock_guard lock(lock_);
    name_ = std::move(name);
}

// ---- Identity keys ----

int32_t CDeviceObject::GetIntKey(const char* key, int32_t missing) const {
    std::string value;
    // The fallback is used only when the request fails, not when the value comes back empty or
    // non-numeric.
    return GetConfigValue(key, value) ? LeadingInt(value) : missing;
}

bool CDeviceObject::SetIntKey(const char* key, int32_t value) {
    return SetConfigValue(key, std::to_string(value));
}

int32_t CDeviceObject::GetDeviceID() const {
    return GetIntKey(kDeviceIdKey, -1);
}
int32_t CDeviceObject::GetPID() const {
    return GetIntKey(kPidKey, -1);
}
bool CDeviceObject::SetPID(int32_t pid) {
    return SetIntKey(kPidKey, pid);
}
int32_t CDeviceObject::GetAddress() const {
    return GetIntKey(kAddressKey, -1);
}
bool CDeviceObject::SetAddress(int32_t address) {
    return SetIntKey(kAddressKey, address);
}
int32_t CDeviceObject::GetPartition() const {
    return GetIntKey(kPartitionKey, 0);
}
bool CDeviceObject::SetPartition(int32_t partition) {
    return SetIntKey(kPartitionKey, partition);
}
int32_t CDeviceObject::GetDeviceFlags() const {
    return GetIntKey(kDeviceFlagsKey, 0);
}
bool CDeviceObject::ModifyDeviceFlags(int32_t set, int32_t clear) {
    // Clear is applied before set, so a bit in both masks ends up set. Example: flags 0b0110, set
    // 0b0001, clear 0b0100 gives 0b0010 | 0b0001 = 0b0011. Reading and writing are two separate
    // plug-in requests.
    return SetIntKey(kDeviceFlagsKey, set | (GetDeviceFlags() & ~clear));
}
int32_t CDeviceObject::GetVersion() const {
    return GetIntKey(kVersionKey, 0);
}
bool CDeviceObject::SetVersion(int32_t version) {
    return SetIntKey(kVersionKey, version);
}
std::string CDeviceObject::GetPhoneNumber() const {
    // An empty result means either a missing key or a failed request; the two cannot be told apart
    // here.
    std::string value;
    GetConfigValue(kPhoneNumberKey, value);
    return value;
}
std::string CDeviceObject::GetPassword() const {
    std::string value;
    GetConfigValue(kPasswordKey, value);
    return value;
}

// ---- Requests ----

bool CDeviceObject::HasPluginRunOutOfMemory() const {
    return plugin_ != nullptr && plugin_->HasRunOutOfMemory();
}

bool CDeviceObject::GetConfigValue(std::string_view key, std::string& value) const {
    value.clear();
    if (plugin_ == nullptr) {
        return false;
    }
    // One value is short; a longer answer is asked for again in the size the plug-in reports.
    const uint32_t firstSize = key.empty() ? CPluginObject::kTextBufferSize : kValueBufferSize;
    // The key is copied so it is NUL-terminated; the size sent includes the terminator, so an
    // empty key is sent as one zero byte and asks for the whole config.
    const std::string input(key);
    if (plugin_->RequestText(kPluginRequestExportConfig, input.c_str(),
                             static_cast<uint32_t>(input.size() + 1), value, firstSize)) {
        return true;
    }
    // Cleared again so a failed request never leaves partial text for the caller.
    value.clear();
    return false;
}

bool CDeviceObject::SetConfigValue(std::string_view key, std::string_view value) {
    std::string line;
    // A single key is set by importing a one-line config text.
    AppendKeyValueLine(line, key, value);
    return ImportConfig(line);
}

bool CDeviceObject::ImportConfig(std::string_view text) {
    return plugin_ != nullptr && plugin_->SendText(kPluginRequestImportConfig, text);
}

bool CDeviceObject::GetParameterValue(int32_t id, std::string& value) const {
    value.clear();
    // The parameter id travels as a raw int32; -1 asks for every parameter, as GetAllParameters
    // does.
    if (plugin_ == nullptr ||
        !plugin_->RequestText(kPluginRequestExportParameters, &id, sizeof id, value)) {
        value.clear();
        return false;
    }
    return true;
}

bool CDeviceObject::GetAllParameters(std::string& text) const {
    return GetParameterValue(-1, text);
}

bool CDeviceObject::ImportParameters(std::string_view text) {
    return plugin_ != nullptr && plugin_->SendText(kPluginRequestImportParameters, text);
}

bool CDeviceObject::BuildCommand(int32_t code, void* buffer, uint32_t size, uint32_t& length) {
    // The code is the input and the caller's buffer the output; length is written only on success
    // and is left untouched otherwise.
    PluginRequest request = MakePluginRequest(&code, sizeof code, buffer, size);
    if (plugin_ == nullptr || !plugin_->Request(kPluginRequestBuildCommand, &request)) {
        return false;
    }
    length = request.outputLength;
    return true;
}

bool CDeviceObject::AcceptAnswer(int32_t code, void* buffer, uint32_t size, uint32_t& length) {
    PluginRequest request = MakePluginRequest(&code, sizeof code, buffer, size);
    if (plugin_ == nullptr || !plugin_->Request(kPluginRequestAcceptAnswer, &request)) {
        return false;
    }
    length = request.outputLength;
    return true;
}

bool CDeviceObject::CreatePages(void* parentWindow) {
    void* window = nullptr;
    PluginRequest request =
        MakePluginRequest(&parentWindow, sizeof parentWindow, &window, sizeof window);
    if (plugin_ == nullptr || !plugin_->Request(kPluginRequestCreatePages, &request)) {
        return false;
    }
    pageHost_.store(window);
    return true;
}

bool CDeviceObject::AttachPages() {
    PluginRequest request = MakePluginRequest(nullptr, 0, nullptr, 0);
    return plugin_ != nullptr && plugin_->Request(kPluginRequestAttachPages, &request);
}

bool CDeviceObject::SetHostCallback(void* userValue, PluginHostCallback callback) {
    // The setup struct lives on this stack frame only for the duration of the request.
    PluginHostCallbackSetup setup{userValue, callback};
    PluginRequest request = MakePluginRequest(&setup, sizeof setup, nullptr, 0);
    return plugin_ != nullptr && plugin_->Request(kPluginRequestSetHostCallback, &request);
}

bool CDeviceObject::GetCommandCodes(uint32_t mask, std::vector<int32_t>& codes) const {
    std::string text;
    if (plugin_ == nullptr ||
        !plugin_->RequestText(kPluginRequestListCommands, &mask, sizeof mask, text)) {
        return false;
    }
    std::vector<std::string> pieces;
    // The answer is a comma-separated list; codes are appended without clearing, and pieces whose
    // leading number is zero or less are skipped. Example: "5,0,12" appends 5 and 12.
    SplitByComma(text.c_str(), pieces);
    for (const std::string& piece : pieces) {
        const int code = LeadingInt(piece);
        if (code > 0) {
            codes.push_back(code);
        }
    }
    return true;
}

// ---- Family queries ----

bool CDeviceObject::Query(int32_t kind, const void* input, uint32_t inputSize,
                          std::vector<uint8_t>& answer) const {
    // Pre-sized zeroed buffer that the plug-in writes into through query.output.
    answer.assign(kAnswerSize, 0);
    PluginQuery query{};
    query.kind = kind;
    query.input = input;
    query.inputSize = inputSize;
    query.output = answer.data();
    query.outputSize = kAnswerSize;
    PluginRequest request = MakePluginRequest(&query, sizeof query, nullptr, 0);
    if (plugin_ == nullptr || !plugin_->Request(kPluginRequestQuery, &request)) {
        answer.clear();
        return false;
    }
    // Trimmed to the reported length but never beyond kAnswerSize, so an over-reported length
    // cannot reach past the buffer.
    answer.resize(std::min(query.outputLength, kAnswerSize));
    return true;
}

namespace {

void AppendInts(const std::vector<uint8_t>& answer, std::vector<int32_t>& values) {
    // Only whole four-byte values are read, and trailing bytes are dropped. Example: a 10-byte
    // answer yields two ints. memcpy avoids any alignment requirement on the byte buffer.
    for (size_t offset = 0; offset + sizeof(int32_t) <= answer.size(); offset += sizeof(int32_t)) {
        int32_t value = 0;
        std::memcpy(&value, answer.data() + offset, sizeof value);
        values.push_back(value);
    }
}

void AppendRecords(const std::vector<uint8_t>& answer, std::vector<ControlOutputRecord>& records) {
    constexpr size_t kSize = sizeof(ControlOutputRecord);
    // As with the ints, records are copied whole and a trailing partial record is ignored.
    for (size_t offset = 0; offset + kSize <= answer.size(); offset += kSize) {
        ControlOutputRecord record{};
        std::memcpy(&record, answer.data() + offset, kSize);
        records.push_back(record);
    }
}

}  // namespace

bool CDeviceObject::QueryInts(int32_t kind, std::vector<int32_t>& values) const {
    std::vector<uint8_t> answer;
    if (!Query(kind, nullptr, 0, answer)) {
        return false;
    }
    AppendInts(answer, values);
    return true;
}

bool CDeviceObject::QueryIntList(std::vector<int32_t>& values) const {
    return QueryInts(kPluginQueryIntList, values);
}

bool CDeviceObject::QueryAddressList(std::vector<int32_t>& values) const {
    return QueryInts(kPluginQueryAddressList, values);
}

bool CDeviceObject::SetAddressList(const std::vector<int32_t>& values) {
    // Lists longer than kMaxAddressListSize are cut to that size; the answer buffer is discarded.
    const size_t count = std::min(values.size(), kMaxAddressListSize);
    std::vector<uint8_t> answer;
    return Query(kPluginQuerySetAddressList, values.data(),
                 static_cast<uint32_t>(count * sizeof(int32_t)), answer);
}

bool CDeviceObject::QueryOutputRecords(std::vector<ControlOutputRecord>& records) const {
    std::vector<uint8_t> answer;
    if (!Query(kPluginQueryOutputRecords, nullptr, 0, answer)) {
        return false;
    }
    // Records already in the vector are left alone; only the ones appended now are stamped with
    // this owner.
    const size_t first = records.size();
    AppendRecords(answer, records);
    // Only the low byte is kept. Example: address 0x1234 gives 0x34, and the -1 fallback gives
    // 0xFF.
    const uint8_t address = static_cast<uint8_t>(GetAddress() & 0xFF);
    for (size_t i = first; i < records.size(); ++i) {
        records[i].ownerAddress = address;
        records[i].ownerObjectId = objectId_;
    }
    return true;
}

bool CDeviceObject::QueryRecords(std::vector<ControlOutputRecord>& records) const {
    std::vector<uint8_t> answer;
    if (!Query(kPluginQueryRecords, nullptr, 0, answer)) {
        return false;
    }
    AppendRecords(answer, records);
    return true;
}

// ---- The object store ----

bool CDeviceObject::RequestValuesToSave(int32_t code, const void* input, uint32_t inputSize,
                                        std::string& text) const {
    text.clear();
    bool noMemory = false;
    if (plugin_ != nullptr && plugin_->RequestText(code, input, inputSize, text,
                                                   CPluginObject::kTextBufferSize, noMemory)) {
        return true;
    }
    text.clear();
    // An out-of-memory report from the plug-in becomes std::bad_alloc, so a save surfaces it as an
    // exception instead of a false return.
    if (noMemory) {
        throw std::bad_alloc();
    }
    return false;
}

bool CDeviceObject::SaveToXml(TiXmlElement* listItem, bool parametersOnly) const {
    std::string parameters;
    const int32_t allParameters = -1;
    // Parameters are asked for first and are written even when the identity request fails.
    const bool parametersTold = RequestValuesToSave(kPluginRequestExportParameters, &allParameters,
                                                    sizeof allParameters, parameters);
    bool identityTold = true;
    if (!parametersOnly) {
        WriteXmlVar(listItem, kNameVar, GetName());
        // One request for every identity key; without an answer no key is known to be missing,
        // and the stored values stay.
        std::string config;
        const char noKey[] = "";
        // A one-byte empty key asks for every identity key in one answer.
        identityTold = RequestValuesToSave(kPluginRequestExportConfig, noKey, sizeof noKey, config);
        if (identityTold) {
            for (const IdentityVar& var : kIdentityVars) {
                std::string value;
                // Each identity key is picked out of the exported config text; absent keys get the
                // table's missing value.
                if (!GetKeyValue(config.c_str(), var.key, value)) {
                    value = var.missing;
                } else if (var.numeric) {
                    value = std::to_string(LeadingInt(value));
                }
                WriteXmlVar(listItem, var.key, value);
            }
        }
    }
    // Lines without '=' or with an empty key are skipped, and the value is everything after the
    // first '='. Example: "12=a=b" writes var 12 with value "a=b".
    for (const std::string& line : SplitText(parameters, kLineEnd)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0) {
            continue;
        }
        WriteXmlVar(listItem, std::string_view(line).substr(0, equals),
                    std::string_view(line).substr(equals + 1));
    }
    // The result is true only if both requests succeeded, although whatever did arrive has already
    // been written.
    return parametersTold && identityTold;
}

bool CDeviceObject::LoadFromXml(const TiXmlElement* listItem, bool parametersOnly) {
    if (listItem == nullptr) {
        return false;
    }
    std::string config;
    std::string parameters;
    std::string value;
    // Only children named "var" are read; a var without a name attribute is skipped.
    for (const TiXmlElement* var = listItem->FirstChildElement("var"); var != nullptr;
         var = var->NextSiblingElement("var")) {
        const char* nameAttribute = var->Attribute("name");
        if (nameAttribute == nullptr) {
            continue;
        }
        const std::string_view name(nameAttribute);
        // value is reused across iterations and refilled for each var.
        GetXmlNodeText(GetFirstText(var), value);
        const IdentityVar* identity = FindIdentityVar(name);
        if (name == kNameVar || identity != nullptr) {
            // In parameters-only mode, name and identity vars are dropped rather than treated as
            // parameters.
            if (parametersOnly) {
                continue;
            }
            if (name == kNameVar) {
                SetName(value);
            } else if (identity->numeric) {
                AppendKeyValueLine(config, identity->key, std::to_string(LeadingInt(value)));
            } else {
                AppendKeyValueLine(config, identity->key, value);
            }
            continue;
        }
        // A name that could not travel as the key of one line is not a parameter id.
        if (name.empty() || name.find('=') != std::string_view::npos || HasLineBreak(name)) {
            continue;
        }
        AppendKeyValueLine(parameters, name, value);
    }
    // An object whose identity did not come across is not the stored one.
    if (!config.empty() && !ImportConfig(config)) {
        return false;
    }
    if (!ImportParameters(parameters)) {
        return false;
    }
    // An empty password after import triggers a move of the value held in the old password
    // parameter.
    if (GetPassword().empty()) {
        MoveOldPassword();
    }
    return true;
}

void CDeviceObject::MoveOldPassword() {
    std::string password;
    // Nothing changes if the old parameter cannot be read or is empty.
    if (!GetParameterValue(kOldPasswordParameter, password) || password.empty()) {
        return;
    }
    // The password is set first, and the parameter is then cleared by importing an "id=" line with
    // an empty value.
    SetConfigValue(kPasswordKey, password);
    std::string clear;
    AppendKeyValueLine(clear, std::to_string(kOldPasswordParameter), "");
    ImportParameters(clear);
}

// ---- Pending commands ----

bool CDeviceObject::AddPendingCommand(int32_t objectId, int32_t code) {
    std::lock_guard lock(lock_);
    // A pair of objectId and code already pending is rejected with false; new entries start with 0
    // in their third field.
    for (const CommandEntry& entry : pending_) {
        if (entry.objectId == objectId && entry.code == code) {
            return false;
        }
    }
    pending_.push_back(CommandEntry{objectId, code, 0});
    return true;
}

std::vector<CommandEntry> CDeviceObject::GetPendingCommands() const {
    std::lock_guard lock(lock_);
    // Returns a copy under lock_, so callers can iterate while others add or clear entries.
    return pending_;
}

void CDeviceObject::ClearPendingCommands() {
    std::lock_guard lock(lock_);
    pending_.clear();
}

// ---- Family of new objects ----

int32_t CDeviceObject::GetLogicalAddress() const {
    // This key is not in kIdentityVars, so SaveToXml does not write it as an identity var.
    return GetIntKey("LogicalAddress", 0);
}

bool CDeviceObject::GetFamilyNames(std::vector<std::string>& names) const {
    const int32_t unused = 0;
    std::string text;
    if (plugin_ == nullptr ||
        !plugin_->RequestText(kPluginRequestListNames, &unused, sizeof unused, text, kAnswerSize)) {
        return false;
    }
    std::vector<std::string> pieces;
    // The answer is split into lines, and empty lines are dropped; names are appended without
    // clearing the vector.
    SplitLines(text.c_str(), pieces);
    for (std::string& piece : pieces) {
        if (!piece.empty()) {
            names.push_back(std::move(piece));
        }
    }
    return true;
}

bool CDeviceObject::PostCreateQuery() {
    // Sends a zeroed query with no input or output buffer; only whether the request succeeds is
    // reported.
    PluginQuery query{};
    PluginRequest request = MakePluginRequest(&query, sizeof query, nullptr, 0);
    return plugin_ != nullptr && plugin_->Request(kPluginRequestQuery, &request);
}
