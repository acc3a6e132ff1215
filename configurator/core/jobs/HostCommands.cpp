// The commands whose data and answers the program deals with itself: the configuration records
// of 27 and 28, the control-group outputs of 35, the one-byte parameters, and the follow-up list.
#include <algorithm>
#include <new>
#include <string>
#include <string_view>

#include "base/CodeTables.h"
#include "devices/DeviceObject.h"
#include "host/ObjectModuleManager.h"
#include "jobs/CommandJobHost.h"
#include "jobs/CommandProcessor.h"
#include "jobs/JobRun.h"
#include "jobs/KeptChildren.h"
#include "protocol/Connector.h"

namespace {

constexpr size_t kOutputTripleSize = 3;

// The loaded plug-in types, in load order, for finding a type by kind and model number.
class CModuleTypes {
public:
    explicit CModuleTypes(const CObjectModuleManager& modules) {
        modules.GetModuleLists(typeIds_, nullptr, &typeCodes_);
    }

    // The first type of that kind with that model number; empty when there is none.
    std::string Find(int kind, uint32_t model) const {
        for (size_t i = 0; i < typeIds_.size() && i < typeCodes_.size(); ++i) {
            if (GetDeviceKindOfTypeId(typeIds_[i]) == kind &&
                (typeCodes_[i] & IRVAK_TYPE_MODEL_MASK) == model) {
                return typeIds_[i];
            }
        }
        return {};
    }

private:
    std::vector<std::string> typeIds_;
    std::vector<uint32_t> typeCodes_;
};

// One 4-byte record of a configuration answer and the types it needs.
struct ConfigurationRecord {
    uint8_t address = 0;
    uint8_t partition = 0;  // a panel's partition, a module's sub-address
    bool flag = false;      // a panel: master of its partition
    uint8_t model = 0;
    std::string panelType;
    std::string moduleType;
    std::string partitionType;

    bool IsPanel() const { return !panelType.empty(); }
    bool MakesPartition() const { return IsPanel() && flag; }
};

// Where a rebuilt child goes below its transmitter: its Address and, for a control panel, its
// partition and whether it is the partition's master.
struct ChildPlace {
    int32_t address = 0;
    int32_t partition = 0;
    bool master = false;
};

// Puts a rebuilt child at its place; false when its plug-in does not take it.
bool SetPlace(CDeviceObject& child, int32_t pid, const ChildPlace& place) {
    if (!child.SetPID(pid) || !child.SetAddress(place.address)) {
        return false;
    }
    if (child.GetKind() != kDeviceKindPkp) {
        return true;
    }
    const int32_t master = CDeviceObject::kMasterFlag;
    return child.SetPartition(place.partition) &&
           child.ModifyDeviceFlags(place.master ? master : 0, place.master ? 0 : master);
}

void AppendRecord(std::vector<uint8_t>& records, int32_t address, int32_t partition, bool flag,
                  uint32_t model) {
    if (records.size() >=
        CCommandProcessor::kMaxConfigurationRecords * CCommandProcessor::kConfigurationRecordSize) {
        return;
    }
    records.push_back(static_cast<uint8_t>(address));
    records.push_back(static_cast<uint8_t>(partition));
    records.push_back(flag ? 1 : 0);
    records.push_back(static_cast<uint8_t>(model));
}

// Command 27: one record per control panel, then the address-list records of every extension
// module that keeps a list.
std::vector<uint8_t> BuildConfigurationRecords(const CCommandJobHost& host,
                                               CDeviceObject* transmitter) {
    std::vector<uint8_t> records;
    std::vector<CDeviceObject*> panels;
    host.CollectRelatedObjects(transmitter, kDeviceKindPkp, panels);
    for (CDeviceObject* panel : panels) {
        AppendRecord(records, panel->GetAddress(), panel->GetPartition(),
                     (panel->GetDeviceFlags() & CDeviceObject::kMasterFlag) != 0,
                     panel->GetTypeCode());
    }
    std::vector<CDeviceObject*> modules;
    host.CollectRelatedObjects(transmitter, kDeviceKindExt, modules);
    for (CDeviceObject* module : modules) {
        if ((module->GetTypeFlags() & IRVAK_TYPE_FLAG_NO_ADDRESS_LIST) != 0) {
            continue;
        }
        std::vector<int32_t> subAddresses;
        module->QueryAddressList(subAddresses);
        if (subAddresses.empty()) {
            AppendRecord(records, module->GetAddress(), 0, false, module->GetTypeCode());
        }
        for (int32_t subAddress : subAddresses) {
            AppendRecord(records, module->GetAddress(), subAddress, true, module->GetTypeCode());
        }
    }
    return records;
}

// Command 35: the group index, owner address and output number of every control-group output.
std::vector<uint8_t> BuildOutputTriples(const CCommandJobHost& host, CDeviceObject* transmitter) {
    std::vector<ControlOutputRecord> outputs;
    std::vector<CDeviceObject*> buses;
    host.CollectRelatedObjects(transmitter, kDeviceKindBus, buses);
    for (CDeviceObject* bus : buses) {
        bus->QueryRecords(outputs);
    }
    outputs.resize(std::min(outputs.size(), CCommandProcessor::kMaxConfigurationRecords));
    std::vector<uint8_t> triples;
    for (const ControlOutputRecord& output : outputs) {
        triples.insert(triples.end(),
                       {output.groupIndex, output.ownerAddress, output.outputNumber});
    }
    return triples;
}

}  // namespace

bool CCommandProcessor::IsHostCommand(int32_t code) {
    switch (code) {
        case 14:
        case 27:
        case 28:
        case 35:
        case 36:
        case 39:
        case 40:
        case 41:
        case 59:
        case 65:
        case 90:
            return true;
        default:
            return false;
    }
}

bool CCommandProcessor::BuildHostCommand(CDeviceObject* object, int32_t code, int32_t parameter,
                                         std::span<uint8_t> buffer, uint32_t& length) {
    length = 0;
    CDeviceObject* transmitter = host_.GetMasterTransmitter(object);
    std::vector<uint8_t> data;
    switch (code) {
        case kWriteConfigurationCode:
            if (transmitter != nullptr) {
                data = BuildConfigurationRecords(host_, transmitter);
            }
            break;
        case kWriteOutputsCode:
            if (transmitter != nullptr) {
                data = BuildOutputTriples(host_, transmitter);
            }
            break;
        case 39:  // control output on, off, pulse: the output number
        case 40:
        case 41:
        case 65:  // clear the event log: the bank
            data.push_back(static_cast<uint8_t>(parameter));
            break;
        case 59:  // restart
            data.assign(4, 0);
            break;
        default:
            break;
    }
    const size_t size = std::min(data.size(), buffer.size());
    std::copy_n(data.begin(), size, buffer.begin());
    length = static_cast<uint32_t>(size);
    return true;
}

bool CCommandProcessor::AcceptHostAnswer(CDeviceObject* object, int32_t code,
                                         std::span<const uint8_t> data) {
    if (code != kReadConfigurationCode) {
        return true;
    }
    CDeviceObject* transmitter = host_.GetMasterTransmitter(object);
    if (transmitter == nullptr) {
        return false;
    }
    try {
        return RebuildFromConfiguration(transmitter, data);
    } catch (const std::bad_alloc&) {
        // Like any answer that cannot be taken in: the command fails with its reason, and the
        // job goes on rather than its thread ending unreported.
        return Fail(NoMemoryFailure("Невозможно установить данные"), code);
    }
}

bool CCommandProcessor::RebuildFromConfiguration(CDeviceObject* transmitter,
                                                 std::span<const uint8_t> data) {
    const int32_t code = kReadConfigurationCode;
    // Every record is classified, and the partitions it makes checked, before anything changes.
    const CModuleTypes types(host_.GetModuleManager());
    std::vector<ConfigurationRecord> records;
    for (size_t offset = 0; offset + kConfigurationRecordSize <= data.size();
         offset += kConfigurationRecordSize) {
        ConfigurationRecord record;
        record.address = data[offset];
        record.partition = data[offset + 1];
        record.flag = data[offset + 2] != 0;
        record.model = data[offset + 3];
        record.panelType = types.Find(kDeviceKindPkp, record.model);
        record.moduleType = types.Find(kDeviceKindExt, record.model);
        if (!record.IsPanel() && record.moduleType.empty()) {
            return Fail(
                "Не зарегистрирован класс устройства [" + std::to_string(record.model) + "]", code);
        }
        if (record.MakesPartition()) {
            record.partitionType = types.Find(kDeviceKindPar, record.model);
            if (record.partitionType.empty()) {
                return Fail("Не зарегистрирован класс устройства Раздела", code);
            }
            for (const ConfigurationRecord& earlier : records) {
                if (earlier.MakesPartition() && earlier.partition == record.partition) {
                    return Fail("Раздел с таким номером уже существует", code);
                }
            }
        }
        records.push_back(std::move(record));
    }

    // The names, keys and parameters that live in the program alone outlast the rebuild.
    CKeptChildren kept;
    kept.Keep(host_, transmitter);
    // A save that memory runs out for fails the line with its reason, as SaveOrFail does.
    std::string lackOfMemory;
    host_.RemoveObjectTree(transmitter, true, lackOfMemory);
    if (!lackOfMemory.empty()) {
        return Fail(lackOfMemory, code);
    }
    const int32_t pid = transmitter->GetDeviceID();
    // Takes a half-made child out of the list and the store again and fails the line with
    // `failure`; when memory runs out for that save too, a second line tells it.
    auto dropChild = [&](CDeviceObject* child, const std::string& failure) -> bool {
        host_.RemoveObject(child, lackOfMemory);
        Fail(failure, code);
        if (!lackOfMemory.empty() && lackOfMemory != failure) {
            Fail(lackOfMemory, code);
        }
        return false;
    };
    // Runs `setUp` on a new child. A child that does not take it, or that memory runs out for
    // meanwhile (in the program or in its plug-in), is half made: it is removed again, from the
    // list and the store, and the line fails, with the reason when memory ran out.
    auto setUpChild = [&](CDeviceObject* child, const char* failure, auto&& setUp) -> bool {
        bool whole = false;
        bool noMemory = false;
        try {
            whole = setUp(*child);
        } catch (const std::bad_alloc&) {
            noMemory = true;
        }
        noMemory = noMemory || child->HasPluginRunOutOfMemory();
        if (whole && !noMemory) {
            return true;
        }
        return dropChild(child, noMemory ? NoMemoryFailure(failure) : failure);
    };
    // A new child of the transmitter at its place, with what the child of its type there held
    // before; null after a failure line. A child whose first save memory runs out for has no
    // place yet: it is removed again, and the line tells the save's failure.
    auto createChild = [&](const std::string& typeId, const ChildPlace& place,
                           const char* failure) -> CDeviceObject* {
        CDeviceObject* child = nullptr;
        try {
            child = host_.CreateObject(typeId, lackOfMemory);
        } catch (const std::bad_alloc&) {
            Fail(NoMemoryFailure(failure), code);
            return nullptr;
        }
        if (child == nullptr) {
            Fail(failure, code);
            return nullptr;
        }
        if (!lackOfMemory.empty()) {
            dropChild(child, std::string(lackOfMemory));
            return nullptr;
        }
        const bool whole = setUpChild(child, failure, [&](CDeviceObject& made) {
            return kept.Restore(&made, place.address, place.partition) &&
                   SetPlace(made, pid, place);
        });
        return whole ? child : nullptr;
    };
    for (const ConfigurationRecord& master : records) {
        if (!master.MakesPartition()) {
            continue;
        }
        if (host_.FindChild(pid, master.partition, kDeviceKindPar) != nullptr) {
            return Fail("Раздел с таким номером уже существует", code);
        }
        CDeviceObject* partition =
            createChild(master.partitionType, {master.partition}, "Невозможно создать раздел");
        if (partition == nullptr) {
            return false;
        }
        if (!SaveOrFail(partition, code)) {
            return false;
        }
        // The partition's panels: records of its number whose model is no extension module.
        for (const ConfigurationRecord& record : records) {
            if (record.partition != master.partition || !record.moduleType.empty()) {
                continue;
            }
            CDeviceObject* panel =
                createChild(record.panelType, {record.address, master.partition, record.flag},
                            "Невозможно создать ПКП");
            if (panel == nullptr) {
                return false;
            }
            if (!SaveOrFail(panel, code)) {
                return false;
            }
        }
    }
    for (const ConfigurationRecord& record : records) {
        if (record.IsPanel() || host_.FindChild(pid, record.address, kDeviceKindExt) != nullptr) {
            continue;
        }
        const char* failure = "Невозможно создать устройство расширения";
        CDeviceObject* module = createChild(record.moduleType, {record.address}, failure);
        if (module == nullptr) {
            return false;
        }
        if (!SaveOrFail(module, code)) {
            return false;
        }
        const bool listed = setUpChild(module, failure, [&](CDeviceObject& made) {
            std::vector<int32_t> subAddresses;
            for (const ConfigurationRecord& other : records) {
                if (other.address == record.address) {
                    subAddresses.push_back(other.partition);
                }
            }
            // Only memory running out for the list leaves the module half made; a list its
            // plug-in refuses leaves it as it was made.
            made.SetAddressList(subAddresses);
            return true;
        });
        if (!listed) {
            return false;
        }
        if (!SaveOrFail(module, code)) {
            return false;
        }
    }
    return true;
}

bool CCommandProcessor::BuildCommandList(const CCommandJobHost& host, CDeviceObject* transmitter,
                                         bool write, std::vector<CommandEntry>& list) {
    if (transmitter == nullptr || transmitter->GetKind() != kDeviceKindSpi) {
        return false;
    }
    std::vector<CDeviceObject*> objects;
    host.CollectRelatedObjects(transmitter, -1, objects);
    objects.push_back(transmitter);
    const uint32_t mask = write ? kWriteMask : kReadMask;
    for (CDeviceObject* object : objects) {
        std::vector<int32_t> codes;
        object->GetCommandCodes(mask, codes);
        for (int32_t commandCode : codes) {
            list.push_back(CommandEntry{object->GetObjectId(), commandCode, 0});
        }
    }
    return true;
}

bool CCommandProcessor::FindModuleTypeId(const CObjectModuleManager& modules, int kind,
                                         uint32_t model, std::string& typeId) {
    typeId = CModuleTypes(modules).Find(kind, model);
    return !typeId.empty();
}
