/*
 * Gives plugin devices their common base: a configuration section named after the allocator's type
 * and guarded by configLock_, a parameter list, command dispatch and calls back into the host
 * program. Parameter definitions live in a CDeviceParameterTable that an object builds and offers
 * to its allocator, or reuses when one was already offered. parameters_ holds one value per table
 * entry in the same order, so a table position is also an index into parameters_. Setters change
 * values and, when asked, notify the host through the callback set by SetHostCallback. The query
 * helpers copy raw buffers for Query implementations.
 */
#include "plugin_framework/Device.h"

#include <algorithm>
#include <cstring>

#include "base/Config.h"
#include "base/TextHelpers.h"
#include "plugin_framework/DeviceAllocator.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// The value of this parameter is read as a bit mask of enabled channels by IsChannelEnabled.
constexpr int32_t kChannelParameter = 257;

// Calls `apply` with the trimmed key and value of every "key=value" line whose "=" is not its
// first character.
template <class Apply>
void ForEachKeyValueLine(std::string_view text, Apply&& apply) {
    // For example, the line " 258 = 15" gives key "258" and value "15", while "=5" and a line
    // without "=" are skipped.
    ForEachPiece(text, kLineEnd, [&apply](std::string_view line) {
        const size_t eq = line.find('=');
        if (eq != std::string_view::npos && eq != 0) {
            apply(TrimView(line.substr(0, eq)), TrimView(line.substr(eq + 1)));
        }
    });
}

CParameterInfo MakeParameterInfo(int32_t id, int32_t groupId, std::string caption,
                                 int32_t commandCode, std::string_view defaultValue, int32_t flag) {
    CParameterInfo info;
    info.flag = flag;
    info.id = id;
    info.groupId = groupId;
    info.commandCode = commandCode;
    info.caption = std::move(caption);
    info.defaultValue = defaultValue;
    return info;
}

}  // namespace

CDevice::CDevice(Allocator& allocator) : allocator_(allocator) {}

CDevice::~CDevice() = default;

bool CDevice::ProcessCommand(int32_t, CommandDirection, std::span<uint8_t>, uint32_t&) {
    return false;
}

std::span<const CommandTableEntry> CDevice::GetCommandTable() const {
    return {};
}

std::span<const std::string_view> CDevice::GetNameTable() const {
    return {};
}

bool CDevice::Query(PluginQuery&) {
    return true;
}

bool CDevice::OnRequest6() {
    return true;
}

bool CDevice::OnRequest7() {
    return true;
}

void CDevice::OnConfigValueSet(std::string_view, std::string_view) {}

const std::string& CDevice::GetTypeId() const {
    return allocator_.GetName();
}

bool CDevice::GetObjectId(int32_t& id) const {
    std::string text;
    // A missing or empty "ID" entry means the object has no ID. Otherwise the text is converted
    // with LeadingInt.
    if (!GetConfigValue("ID", text) || text.empty()) {
        return false;
    }
    id = LeadingInt(text);
    return true;
}

// ---- Configuration ----

bool CDevice::GetConfigValue(std::string_view key, std::string& value) const {
    std::lock_guard lock(configLock_);
    return config_.GetValue(GetTypeId(), key, value);
}

void CDevice::SetConfigValue(std::string_view key, std::string_view value) {
    {
        std::lock_guard lock(configLock_);
        config_.SetValue(GetTypeId(), key, value);
    }
    // The hook runs after the lock is released, so configLock_ is not held while an override
    // executes.
    OnConfigValueSet(key, value);
}

bool CDevice::RemoveConfigValue(std::string_view key) {
    std::lock_guard lock(configLock_);
    return config_.RemoveValue(GetTypeId(), key) != 0;
}

bool CDevice::ExportConfig(std::string_view key, std::string& text) const {
    text.clear();
    // A single key is answered through GetConfigValue, which takes the lock itself; that is why
    // this return comes before the lock below is taken.
    if (!key.empty()) {
        return GetConfigValue(key, text);
    }
    std::lock_guard lock(configLock_);
    int count = config_.GetEntryCount(GetTypeId());
    std::string entryKey;
    std::string entryValue;
    for (int n = 0; n < count; ++n) {
        // Each entry becomes "key=value\r\n". Entries that GetEntryAt reports as 0 are left out,
        // and an empty section still returns true with empty text.
        if (config_.GetEntryAt(GetTypeId(), n, entryKey, entryValue) != 0) {
            text.append(entryKey).append("=").append(entryValue).append(kLineEnd);
        }
    }
    return true;
}

void CDevice::ImportConfig(std::string_view text) {
    size_t count = 0;
    ForEachKeyValueLine(
        text, [&count](std::string_view key, std::string_view) { count += key.empty() ? 0 : 1; });
    // If no line has a non-empty key, the text is ignored entirely and no lock is taken.
    if (count == 0) {
        return;
    }
    {
        // Room for every line at once rather than growing entry by entry.
        std::lock_guard lock(configLock_);
        config_.ReserveEntries(GetTypeId(), count);
    }
    // The second pass sets values one at a time through SetConfigValue, so OnConfigValueSet runs
    // once for each line, in text order.
    ForEachKeyValueLine(
        text, [this](std::string_view key, std::string_view value) { SetConfigValue(key, value); });
}

// ---- Parameter table ----

CDeviceParameterTable& CDevice::OwnTable() {
    // The first change to a table shared with the allocator works on a copy, so other objects
    // holding the original keep it. The copy's entries sit at new addresses, so each value's info
    // pointer is redirected by position, which relies on parameters_ matching the table entry for
    // entry.
    if (ownTable_ == nullptr) {
        ownTable_ = table_ != nullptr ? std::make_shared<CDeviceParameterTable>(*table_)
                                      : std::make_shared<CDeviceParameterTable>();
        table_ = ownTable_;
        const auto& infos = ownTable_->GetParameters();
        for (size_t i = 0; i < parameters_.size(); ++i) {
            parameters_[i].info = &infos[i];
        }
    }
    return *ownTable_;
}

void CDevice::ShareTypeParameters(const std::function<void()>& build) {
    if (table_ == nullptr) {
        if (std::shared_ptr<const CDeviceParameterTable> shared = allocator_.GetTypeParameters()) {
            table_ = std::move(shared);
            // When an offered table is reused, each value starts from its entry's default, in
            // table order, which keeps parameters_ index-aligned with the table.
            parameters_.reserve(table_->GetParameters().size());
            for (const CParameterInfo& info : table_->GetParameters()) {
                parameters_.push_back(CParameter{&info, info.defaultValue});
            }
            return;
        }
    }
    // Otherwise build() runs. Any parameter it adds goes through OwnTable(), which creates
    // ownTable_.
    build();
    if (ownTable_ != nullptr) {
        // From now on shared: a later addition to this object copies it first.
        allocator_.OfferTypeParameters(std::move(ownTable_));
    }
}

const std::vector<ParameterGroup>& CDevice::GetParameterGroups() const {
    static const std::vector<ParameterGroup> kNone;
    return table_ != nullptr ? table_->GetGroups() : kNone;
}

void CDevice::AddParameterGroup(int32_t id, std::string caption) {
    OwnTable().AddGroup(ParameterGroup{id, std::move(caption)});
}

CParameter* CDevice::AddParameter(int32_t id, int32_t groupId, std::string caption,
                                  int32_t commandCode, std::string_view defaultValue,
                                  int32_t flag) {
    return AddParameter(
        MakeParameterInfo(id, groupId, std::move(caption), commandCode, defaultValue, flag));
}

CParameter* CDevice::AddParameter(CParameterInfo info) {
    // A duplicate ID is refused with null, so the first definition wins.
    if (FindParameter(info.id) != nullptr) {
        return nullptr;
    }
    const CParameterInfo* added = OwnTable().Add(std::move(info));
    parameters_.push_back(CParameter{added, added->defaultValue});
    // The pointer points into parameters_, so a later addition may move it as the vector grows.
    return &parameters_.back();
}

CParameter* CDevice::AddChoiceParameter(int32_t id, int32_t groupId, std::string caption,
                                        int32_t commandCode, std::vector<std::string> labels,
                                        std::vector<std::string> values,
                                        std::string_view defaultValue, int32_t flag) {
    CParameterInfo info =
        MakeParameterInfo(id, groupId, std::move(caption), commandCode, defaultValue, flag);
    info.SetChoices(std::move(labels), std::move(values));
    return AddParameter(std::move(info));
}

CParameter* CDevice::FindParameter(int32_t id) {
    // The table position doubles as the index into parameters_; with no table there are no
    // parameters.
    const int position = table_ != nullptr ? table_->Find(id) : -1;
    return position < 0 ? nullptr : &parameters_[static_cast<size_t>(position)];
}

const CParameter* CDevice::FindParameter(int32_t id) const {
    const int position = table_ != nullptr ? table_->Find(id) : -1;
    return position < 0 ? nullptr : &parameters_[static_cast<size_t>(position)];
}

void CDevice::CollectGroupParameters(int32_t groupId, std::vector<CParameter*>& parameters) {
    for (CParameter& parameter : parameters_) {
        if (parameter.info->groupId == groupId) {
            parameters.push_back(&parameter);
        }
    }
}

// ---- Parameter values ----

bool CDevice::GetParameterValue(int32_t id, std::string& value) const {
    const CParameter* parameter = FindParameter(id);
    if (parameter == nullptr) {
        return false;
    }
    value = parameter->value;
    return true;
}

std::string CDevice::GetParameterText(int32_t id) const {
    const CParameter* parameter = FindParameter(id);
    return parameter != nullptr ? parameter->value : std::string();
}

int64_t CDevice::GetParameterInt(int32_t id, int64_t missing) const {
    const CParameter* parameter = FindParameter(id);
    return parameter != nullptr ? LeadingInt64(parameter->value) : missing;
}

bool CDevice::SetParameterText(int32_t id, std::string_view text, bool notify) {
    CParameter* parameter = FindParameter(id);
    if (parameter == nullptr) {
        return false;
    }
    // Choice parameters take the text through SelectChoice instead of storing it as is.
    if (parameter->HasChoices()) {
        parameter->SelectChoice(text);
    } else {
        parameter->value = text;
    }
    if (notify) {
        // With -1 as the fallback, the host gets the parameter's own command code, or -1 when it
        // has none.
        NotifyParameterChanged(id, -1);
    }
    return true;
}

bool CDevice::SetParameterInt(int32_t id, int64_t number, bool notify) {
    CParameter* parameter = FindParameter(id);
    if (parameter == nullptr) {
        return false;
    }
    parameter->value = std::to_string(number);
    if (notify) {
        NotifyParameterChanged(id, -1);
    }
    return true;
}

bool CDevice::IsChannelEnabled(int n) const {
    // For example, parameter 257 holding "5" (binary 101) enables channels 0 and 2. An n outside
    // 0..62 is always off.
    if (n < 0 || n > 62) {
        return false;
    }
    return ((GetParameterInt(kChannelParameter) >> n) & 1) != 0;
}

bool CDevice::GetParameterListValue(int32_t id, std::string_view key, std::string& value) const {
    const CParameter* parameter = FindParameter(id);
    return parameter != nullptr && GetListValue(parameter->value, key, value);
}

bool CDevice::SetParameterListValue(int32_t id, std::string_view key, std::string_view value,
                                    bool notify) {
    CParameter* parameter = FindParameter(id);
    // Returns false without notifying when the parameter is missing or SetListValue fails.
    if (parameter == nullptr || !SetListValue(parameter->value, key, value)) {
        return false;
    }
    if (notify) {
        NotifyParameterChanged(id, -1);
    }
    return true;
}

std::vector<std::string> CDevice::GetParameterTable(int32_t id) const {
    std::vector<std::string> items;
    const CParameter* parameter = FindParameter(id);
    if (parameter != nullptr) {
        SplitByComma(parameter->value.c_str(), items);
    }
    return items;
}

bool CDevice::SetParameterTable(int32_t id, const std::vector<std::string>& items, bool notify) {
    CParameter* parameter = FindParameter(id);
    if (parameter == nullptr) {
        return false;
    }
    parameter->value = JoinByComma(items);
    if (notify) {
        NotifyParameterChanged(id, -1);
    }
    return true;
}

bool CDevice::ExportParameters(int32_t id, std::string& text) const {
    text.clear();
    // With -1, every parameter is written as "id=value\r\n" in table order, the form
    // ImportParameters reads. Any other ID returns just that parameter's value.
    if (id != -1) {
        return GetParameterValue(id, text);
    }
    for (const CParameter& parameter : parameters_) {
        text.append(std::to_string(parameter.info->id)).append("=").append(parameter.value);
        text.append(kLineEnd);
    }
    return true;
}

void CDevice::ImportParameters(std::string_view text) {
    // Lines mostly come in table order (the store keeps it), so the parameter after the last
    // one found is tried before the index.
    size_t next = 0;
    // For example, with table 257, 258 and text "257=7\r\n258=45", 257 matches at next=0 and 258
    // at next=1, so FindParameter is never called. Unknown IDs are skipped without moving next.
    // Values are stored as given, without SelectChoice and without notifying the host.
    ForEachKeyValueLine(text, [this, &next](std::string_view key, std::string_view value) {
        const int32_t id = LeadingInt(key);
        CParameter* parameter = next < parameters_.size() && parameters_[next].info->id == id
                                    ? &parameters_[next]
                                    : FindParameter(id);
        if (parameter != nullptr) {
            parameter->value = value;
            next = static_cast<size_t>(parameter - parameters_.data()) + 1;
        }
    });
}

// ---- Commands ----

bool CDevice::BuildCommand(int32_t code, std::span<uint8_t> block, uint32_t& length) {
    return ProcessCommand(code, CommandDirection::Build, block, length);
}

bool CDevice::AcceptAnswer(int32_t code, std::span<uint8_t> block, uint32_t& length) {
    return ProcessCommand(code, CommandDirection::Parse, block, length);
}

std::string CDevice::ListCommandCodes(uint32_t mask) const {
    std::string text;
    for (const CommandTableEntry& entry : GetCommandTable()) {
        // Mask 0 lists every code. Each code is followed by a comma, the last one too, as in
        // "5,7,".
        if (mask == 0 || (entry.mask & mask) != 0) {
            text.append(std::to_string(entry.code)).append(",");
        }
    }
    return text;
}

std::string CDevice::ListNames() const {
    std::string text;
    for (std::string_view name : GetNameTable()) {
        // Names are separated by "\r\n" with none after the last one; no names give an empty
        // string.
        if (!text.empty()) {
            text.append(kLineEnd);
        }
        text.append(name);
    }
    return text;
}

// ---- The program's callback ----

void CDevice::SetHostCallback(void* userValue, PluginHostCallback callback) {
    userValue_.store(userValue);
    callback_.store(callback);
}

void CDevice::SetHostUserValue(void* userValue) {
    userValue_.store(userValue);
}

bool CDevice::CallHost(int32_t code, const void* input, uint32_t inputSize, void* output,
                       uint32_t outputSize, uint32_t* outputLength) const {
    PluginHostCallback callback = callback_.load();
    void* userValue = userValue_.load();
    // Both the callback and its user value must be set; if either is missing, the result is false
    // and nothing is called.
    if (callback == nullptr || userValue == nullptr) {
        return false;
    }
    return callback(userValue, name_.c_str(), code, input, inputSize, output, outputSize,
                    outputLength) != 0;
}

bool CDevice::AskHost(int32_t code, int32_t objectId, std::vector<uint8_t>& answer,
                      uint32_t capacity) const {
    // The buffer is zero-filled to capacity. On success it is cut to the reported length, never
    // past capacity; on failure it is left empty.
    answer.assign(capacity, 0);
    uint32_t length = 0;
    if (!CallHost(code, &objectId, sizeof objectId, answer.data(), capacity, &length)) {
        answer.clear();
        return false;
    }
    answer.resize(std::min(length, capacity));
    return true;
}

bool CDevice::NotifyParameterChanged(int32_t id, int32_t fallbackCode) {
    int32_t objectId = 0;
    const CParameter* parameter = FindParameter(id);
    // Nothing is sent without an object ID or a known parameter.
    if (!GetObjectId(objectId) || parameter == nullptr) {
        return false;
    }
    const int32_t commandCode = parameter->info->commandCode;
    // The host gets two int32 values: the object ID, then the parameter's command code, or
    // fallbackCode when that code is -1. For example, object 200 with no code and fallback 5 sends
    // {200, 5}.
    const int32_t input[2] = {objectId, commandCode != -1 ? commandCode : fallbackCode};
    return CallHost(kHostCodeParameterChanged, input, sizeof input, nullptr, 0, nullptr);
}

bool CDevice::ShowTabHelp(std::string_view caption) const {
    const char* text = caption.empty() ? "" : caption.data();
    return CallHost(kHostCodeTabShown, text, static_cast<uint32_t>(caption.size()), nullptr, 0,
                    nullptr);
}

// ---- Query helpers ----

bool WriteQueryOutput(PluginQuery& query, const void* data, size_t size) {
    // The length is reset first so a refused write reports 0. A missing or too small buffer is
    // refused, and size 0 succeeds without copying.
    query.outputLength = 0;
    if (query.output == nullptr || size > query.outputSize) {
        return false;
    }
    if (size > 0) {
        std::memcpy(query.output, data, size);
    }
    query.outputLength = static_cast<uint32_t>(size);
    return true;
}

std::vector<int32_t> ReadQueryInts(const PluginQuery& query) {
    std::vector<int32_t> values;
    if (query.input == nullptr) {
        return values;
    }
    // Only whole int32 values are read: inputSize 10 gives two values and ignores the last two
    // bytes. memcpy copies them whatever the input's alignment.
    values.resize(query.inputSize / sizeof(int32_t));
    if (!values.empty()) {
        std::memcpy(values.data(), query.input, values.size() * sizeof(int32_t));
    }
    return values;
}
