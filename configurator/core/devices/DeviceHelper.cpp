#include "devices/DeviceHelper.h"

#include <algorithm>
#include <new>
#include <utility>

#include "base/CodeTables.h"
#include "base/FileHelpers.h"
#include "base/TextHelpers.h"

namespace {

std::string OrCurrentFolder(std::string folder) {
    return folder.empty() ? GetCurrentFolder() : folder;
}

std::string OrProgramPluginFolder(std::string folder) {
    return folder.empty() ? CObjectModuleManager::GetProgramPluginFolder() : folder;
}

std::string OrExecutableFolder(std::string folder) {
    return folder.empty() ? GetExecutableFolder() : folder;
}

// The object states of the server that count as alarms for the server state 2.
constexpr uint32_t kServerAlarmStates = 0x7000000;

// A child of a transmitter that the device's configuration never names, so that reading the
// configuration could not make it again: an extension module without an address list, and the
// control-group bus, whose output indexes live in the program alone.
bool IsUnlistedChild(const CDeviceObject* child) {
    return (child->GetTypeFlags() & IRVAK_TYPE_FLAG_NO_ADDRESS_LIST) != 0 ||
           child->GetKind() == kDeviceKindBus;
}

// Memory ran out inside the plug-in while it made an object or answered a request that sets it
// up: the caller gives up what it makes, as when the program's own memory runs out. A refusal
// is no exception.
void ThrowIfPluginOutOfMemory(const CDeviceObject& object) {
    if (object.HasPluginRunOutOfMemory()) {
        throw std::bad_alloc();
    }
}

// Adds a new record to the list and to the index by ID: to both or, when memory runs out, to
// neither (the record then goes).
CDeviceObject* ListRecord(std::vector<std::unique_ptr<CDeviceObject>>& objects,
                          std::unordered_map<int32_t, CDeviceObject*>& byId,
                          std::unique_ptr<CDeviceObject> object) {
    if (objects.size() == objects.capacity()) {
        objects.reserve(objects.size() * 2 + 1);
    }
    CDeviceObject* record = object.get();
    byId.emplace(record->GetObjectId(), record);
    objects.push_back(std::move(object));
    return record;
}

// The listitem a new object's vars are written into, so that the one its ID has stays whole until
// the object is: a copy of that one, just after it, or a new one at the end. Null when there is
// no list or it cannot be added.
TiXmlElement* AddListItemCopy(TiXmlElement* list, TiXmlElement* stored, int32_t id,
                              const std::string& typeId) {
    if (list == nullptr) {
        return nullptr;
    }
    TiXmlNode* added = nullptr;
    if (stored != nullptr) {
        added = list->InsertAfterChild(stored, *stored);
    } else {
        TiXmlElement item("listitem");
        item.SetAttribute("ID", id);
        item.SetAttribute("Type", typeId);
        added = list->InsertEndChild(item);
    }
    return added != nullptr ? added->ToElement() : nullptr;
}

}  // namespace

CDeviceHelper::CDeviceHelper(CUserInterface& ui, Folders folders)
    : ui_(ui),
      folder_(OrCurrentFolder(std::move(folders.data))),
      programFolder_(OrExecutableFolder(std::move(folders.program))),
      portChannel_(&config_, CConnectorDevice::kPortSection),
      usbChannel_(&config_, CConnectorDevice::kUsbSection),
      modemChannel_(&config_, CConnectorDevice::kModemSection),
      lanChannel_(&config_, CConnectorDevice::kLanSection),
      netChannel_(&config_, CConnectorDevice::kNetSection),
      modules_(IRVAK_PLUGIN_CLASS_NAME, OrProgramPluginFolder(std::move(folders.plugins))) {
    config_.SetFolder(folder_);
    if (!config_.Load(kIniFileName) && config_.GetReadError() != 0) {
        const int error = config_.GetReadError();
        connector_.LogSystemError("Cannot read " + config_.GetPath(), error);
        RefuseFile(config_.GetPath(), config_.GetReadErrorText());
    }
    connector_.SetChannel(&portChannel_);
    portChannel_.SetDeviceId(connector_.GetDeviceId());
    portChannel_.AttachProtocol(connector_.CreateStreamProtocol());
}

CDeviceHelper::~CDeviceHelper() {
    // Every other thread is done with the helper; the plug-in objects go before the plug-ins.
    objectsById_.clear();
    objects_.clear();
    removed_.clear();
}

CDeviceHelper::CListLock::CListLock(const CDeviceHelper& helper) : helper_(helper) {
    helper_.lock_.lock();
    ++helper_.lockDepth_;
}

CDeviceHelper::CListLock::~CListLock() {
    std::vector<std::unique_ptr<CDeviceObject>> removed;
    if (--helper_.lockDepth_ == 0) {
        removed.swap(helper_.removed_);
    }
    helper_.lock_.unlock();
    removed.clear();
}

std::string CDeviceHelper::GetStorePath() const {
    return JoinPath(folder_, kStoreFileName);
}

void CDeviceHelper::SetStationAdapter(CServerStatusSource* status, CLanServerClient* lan) {
    serverStatus_.store(status);
    lanChannel_.SetServerClient(lan);
}

std::string CDeviceHelper::GetDefaultPassword() const {
    return config_.GetString(kMainSection, kDefaultPasswordKey, kDefaultPassword);
}

std::string CDeviceHelper::MakeCreationConfig(int32_t objectId) const {
    std::string text;
    AppendKeyValueLine(text, CDeviceObject::kIdKey, std::to_string(objectId));
    for (const char* key : {CDeviceObject::kDeviceIdKey, CDeviceObject::kPidKey,
                            CDeviceObject::kAddressKey, CDeviceObject::kPartitionKey}) {
        AppendKeyValueLine(text, key, "-1");
    }
    // Built-in codes of the plug-ins come from the program's settings.
    AppendKeyValueLine(text, kDefaultSimPinKey,
                       config_.GetString(kMainSection, kDefaultSimPinKey, kDefaultSimPin));
    AppendKeyValueLine(
        text, kDefaultServiceCodeKey,
        config_.GetString(kMainSection, kDefaultServiceCodeKey, kDefaultServiceCode));
    return text;
}

// ---- Creation and removal ----

int32_t CDeviceHelper::NextObjectId() {
    int32_t highest = 0;
    for (const auto& object : objects_) {
        highest = std::max(highest, object->GetObjectId());
    }
    // Listitems without an object (a type whose plug-in is missing) keep their IDs too.
    if (TiXmlElement* list = store_.GetList()) {
        for (const TiXmlElement* item = list->FirstChildElement(); item != nullptr;
             item = item->NextSiblingElement()) {
            int id = 0;
            if (GetXmlItemId(item, id)) {
                highest = std::max(highest, id);
            }
        }
    }
    return highest + 1;
}

size_t CDeviceHelper::PluginObjectMemory(std::string_view typeId) {
    if (typeId.empty()) {
        // Any type: the dearest.
        std::vector<std::string> typeIds;
        modules_.GetModuleLists(typeIds, nullptr, nullptr);
        size_t dearest = 0;
        for (const std::string& type : typeIds) {
            if (!type.empty()) {
                dearest = std::max(dearest, PluginObjectMemory(type));
            }
        }
        return dearest;
    }
    // The first object of a type may build what every object of it shares; each one after it
    // takes the same. The heap counts the blocks each thread keeps for reuse as in use, so that
    // a few objects may take nothing it counts: the growth is measured over many.
    constexpr int kMeasured = 256;
    std::vector<int32_t> entries;
    entries.reserve(kMeasured + 1);
    const auto deleteMade = [&] {
        for (; !entries.empty(); entries.pop_back()) {
            modules_.DeleteObject(entries.back());
        }
    };
    size_t first = 0;
    size_t last = 0;
    try {
        for (int made = 0; made <= kMeasured; ++made) {
            int32_t entry = -1;
            if (modules_.CreateObject(typeId, kNewObjectName, "0", entry) == nullptr) {
                break;
            }
            entries.push_back(entry);
            (made == 0 ? first : last) = ReadHeapInUse();
        }
    } catch (...) {
        deleteMade();
        throw;
    }
    const size_t measured = entries.size() > 1 ? entries.size() - 1 : 0;
    deleteMade();
    return measured != 0 && last > first ? (last - first + measured - 1) / measured : 0;
}

CDeviceObject* CDeviceHelper::CreateObject(int32_t objectId, std::string_view typeId,
                                           TiXmlElement* listItem, std::string* lackOfMemory) {
    CListLock lock(*this);
    const int32_t id = objectId == -1 ? NextObjectId() : objectId;
    // Two records of one ID would write each other's listitem.
    if (id <= 0 || objectsById_.count(id) != 0) {
        return nullptr;
    }
    // From here on, memory running out (here or in the plug-in) throws std::bad_alloc, and
    // whatever was made goes with the exception: the plug-in object, the record, its listitem.
    int32_t entryIndex = -1;
    if (modules_.CreateObject(typeId, kNewObjectName, std::to_string(id), entryIndex) == nullptr) {
        return nullptr;
    }
    std::unique_ptr<CDeviceObject> object;
    try {
        object = std::make_unique<CDeviceObject>(&modules_, entryIndex, id);
    } catch (...) {
        modules_.DeleteObject(entryIndex);
        throw;
    }
    // Without its callback and its ID the object would be half made: its edits would never be
    // saved, or saved under another ID.
    const bool setUp = object->SetHostCallback(this, &CDeviceHelper::HostCallback) &&
                       object->ImportConfig(MakeCreationConfig(id));
    ThrowIfPluginOutOfMemory(*object);
    if (!setUp) {
        return nullptr;
    }
    if (listItem != nullptr) {
        // Read as stored, an empty password too: the device may really have none.
        const bool loaded = object->LoadFromXml(listItem, false);
        ThrowIfPluginOutOfMemory(*object);
        if (!loaded) {
            return nullptr;
        }
        RefreshServerStatus(object.get());
        return ListRecord(objects_, objectsById_, std::move(object));
    }
    object->SetConfigValue(CDeviceObject::kPasswordKey, GetDefaultPassword());
    ThrowIfPluginOutOfMemory(*object);
    TiXmlElement* item = AddListItemCopy(store_.GetList(), FindListItem(id, false, nullptr), id,
                                         object->GetTypeId());
    if (item == nullptr) {
        return nullptr;
    }
    CDeviceObject* record = nullptr;
    try {
        object->SaveToXml(item, false);
        ThrowIfPluginOutOfMemory(*object);
        record = ListRecord(objects_, objectsById_, std::move(object));
    } catch (...) {
        item->Parent()->RemoveChild(item);
        throw;
    }
    // The object is whole: its listitem takes the place of the one its ID had.
    if (TiXmlElement* old = FindListItem(id, false, nullptr); old != nullptr && old != item) {
        old->Parent()->RemoveChild(old);
    }
    // The object is whole; a save that fails (memory too) is told and leaves it made.
    SaveStore(lackOfMemory);
    return record;
}

void CDeviceHelper::DeleteRecord(CDeviceObject* object) {
    auto it = std::find_if(objects_.begin(), objects_.end(),
                           [object](const auto& entry) { return entry.get() == object; });
    if (it == objects_.end()) {
        return;
    }
    // The one step that may run out of memory comes first, so that it changes nothing then.
    removed_.push_back(std::move(*it));
    objects_.erase(it);
    objectsById_.erase(object->GetObjectId());
}

void CDeviceHelper::RemoveObjectTree(CDeviceObject* object, bool skipUnlisted,
                                     std::string* lackOfMemory) {
    CListLock lock(*this);
    if (object == nullptr) {
        return;
    }
    const int kind = object->GetKind();
    if (kind != kDeviceKindSpi && kind != kDeviceKindPar) {
        return;
    }
    const int32_t pid = kind == kDeviceKindSpi ? object->GetDeviceID() : object->GetPID();
    const int32_t partition = kind == kDeviceKindPar ? object->GetAddress() : 0;
    // Each pass removes one record, so the walk ends; the object itself is never a member.
    for (size_t pass = 0, limit = objects_.size(); pass < limit; ++pass) {
        CDeviceObject* member = FindFirst([&](CDeviceObject* candidate) {
            if (candidate == object || candidate->GetKind() == kDeviceKindSpi ||
                candidate->GetPID() != pid) {
                return false;
            }
            if (kind == kDeviceKindSpi) {
                return !skipUnlisted || !IsUnlistedChild(candidate);
            }
            return candidate->GetPartition() == partition;
        });
        if (member == nullptr) {
            break;
        }
        std::string saveLacked;
        RemoveObject(member, lackOfMemory != nullptr ? &saveLacked : nullptr);
        if (lackOfMemory != nullptr) {
            // Each save writes the whole store: the last one tells whether the file holds it all.
            *lackOfMemory = std::move(saveLacked);
        }
    }
}

// ---- Look-ups ----

template <typename Match>
CDeviceObject* CDeviceHelper::FindFirst(Match&& match) const {
    CListLock lock(*this);
    for (const auto& object : objects_) {
        if (match(object.get())) {
            return object.get();
        }
    }
    return nullptr;
}

std::vector<CDeviceObject*> CDeviceHelper::GetObjects() const {
    CListLock lock(*this);
    std::vector<CDeviceObject*> objects;
    objects.reserve(objects_.size());
    for (const auto& object : objects_) {
        objects.push_back(object.get());
    }
    return objects;
}

CDeviceObject* CDeviceHelper::FindObject(int32_t objectId) const {
    CListLock lock(*this);
    auto it = objectsById_.find(objectId);
    return it != objectsById_.end() ? it->second : nullptr;
}

CDeviceObject* CDeviceHelper::FindObjectByDeviceID(int32_t deviceId) const {
    return FindFirst([deviceId](CDeviceObject* o) { return o->GetDeviceID() == deviceId; });
}

CDeviceObject* CDeviceHelper::FindTransmitter(int32_t deviceId) const {
    return FindFirst([deviceId](CDeviceObject* o) {
        return o->GetKind() == kDeviceKindSpi && o->GetDeviceID() == deviceId;
    });
}

CDeviceObject* CDeviceHelper::GetMasterTransmitter(CDeviceObject* object) const {
    if (object == nullptr) {
        return nullptr;
    }
    if (object->GetKind() == kDeviceKindSpi) {
        return object;
    }
    return FindTransmitter(object->GetPID());
}

void CDeviceHelper::CollectRelatedObjects(CDeviceObject* object, int kind,
                                          std::vector<CDeviceObject*>& objects) const {
    CListLock lock(*this);
    if (object == nullptr) {
        return;
    }
    const int32_t deviceId = object->GetDeviceID();
    for (const auto& candidate : objects_) {
        // A transmitter is a root: its PID refers to nothing.
        if (candidate.get() == object || candidate->GetKind() == kDeviceKindSpi) {
            continue;
        }
        if ((kind == -1 || candidate->GetKind() == kind) && candidate->GetPID() == deviceId) {
            objects.push_back(candidate.get());
        }
    }
}

CDeviceObject* CDeviceHelper::FindTransmitterChild(int32_t pid, bool skipUnlisted) const {
    return FindFirst([=](CDeviceObject* o) {
        return o->GetKind() != kDeviceKindSpi && o->GetPID() == pid &&
               !(skipUnlisted && IsUnlistedChild(o));
    });
}

CDeviceObject* CDeviceHelper::FindPartitionMember(int32_t pid, int32_t partition) const {
    return FindFirst([=](CDeviceObject* o) {
        return o->GetKind() != kDeviceKindSpi && o->GetPID() == pid &&
               o->GetPartition() == partition;
    });
}

CDeviceObject* CDeviceHelper::FindChild(int32_t pid, int32_t address, int kind) const {
    return FindFirst([=](CDeviceObject* o) {
        return o->GetKind() == kind && o->GetPID() == pid && o->GetAddress() == address;
    });
}

CDeviceObject* CDeviceHelper::FindAddressOwner(int32_t pid, int32_t number) const {
    return FindFirst([=](CDeviceObject* o) {
        if (o->GetKind() == kDeviceKindSpi || o->GetPID() != pid) {
            return false;
        }
        if (o->GetKind() == kDeviceKindPar) {
            return o->GetAddress() == number;
        }
        std::vector<int32_t> addresses;
        return o->GetKind() == kDeviceKindExt && o->QueryAddressList(addresses) &&
               std::find(addresses.begin(), addresses.end(), number) != addresses.end();
    });
}

CDeviceObject* CDeviceHelper::FindMasterPanel(int32_t pid, int32_t partition) const {
    return FindFirst([=](CDeviceObject* o) {
        return o->GetKind() == kDeviceKindPkp && o->GetPID() == pid &&
               o->GetPartition() == partition &&
               (o->GetDeviceFlags() & CDeviceObject::kMasterFlag) != 0;
    });
}

int32_t CDeviceHelper::GetPartitionMasterAddress(CDeviceObject* partition) const {
    CListLock lock(*this);
    CDeviceObject* transmitter = GetMasterTransmitter(partition);
    if (transmitter == nullptr) {
        return -1;
    }
    std::vector<CDeviceObject*> panels;
    CollectRelatedObjects(transmitter, kDeviceKindPkp, panels);
    const int32_t number = partition->GetAddress();
    for (CDeviceObject* panel : panels) {
        if ((panel->GetDeviceFlags() & CDeviceObject::kMasterFlag) != 0 &&
            panel->GetPartition() == number) {
            return panel->GetAddress();
        }
    }
    return -1;
}

bool CDeviceHelper::AddPendingCommand(CDeviceObject* object, int32_t code) {
    CListLock lock(*this);
    CDeviceObject* transmitter = GetMasterTransmitter(object);
    if (transmitter == nullptr) {
        return false;
    }
    transmitter->AddPendingCommand(object->GetObjectId(), code);
    return true;
}

// ---- Server state ----

bool CDeviceHelper::RefreshServerStatus(CDeviceObject* object) {
    CServerStatusSource* server = serverStatus_.load();
    if (object == nullptr || server == nullptr || object->GetKind() != kDeviceKindSpi) {
        return false;
    }
    int32_t state = 0;
    CServerStatusSource::DeviceRecord device;
    if (server->GetDeviceByNumber(object->GetDeviceID(), device) && server->IsConnected()) {
        state = 1;
        CServerStatusSource::ObjectRecord record;
        if (server->GetObjectByDeviceId(device.id, record)) {
            int64_t timers = 0;
            for (int n = 2; n <= 4; ++n) {
                std::string value;
                const std::string key = "Timer." + std::to_string(n);
                if (GetKeyValue(record.settings.c_str(), key.c_str(), value)) {
                    timers += LeadingInt(value);
                }
            }
            if (timers > 0 && (record.state & kServerAlarmStates) != 0) {
                state = 2;
            }
        }
    }
    return object->ExchangeServerState(state);
}

int CDeviceHelper::GetAnswerTimeoutMs() const {
    if (const int overrideMs = answerTimeoutOverrideMs_.load(); overrideMs > 0) {
        return overrideMs;
    }
    const int64_t seconds = config_.GetInt(kMainSection, kTimeoutKey, kDefaultTimeoutSeconds);
    return static_cast<int>(std::clamp<int64_t>(seconds * 1000, 0, INT32_MAX));
}
