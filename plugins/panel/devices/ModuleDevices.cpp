/*
 * Device classes for the extension modules and the bus control, each choosing its parameter table,
 * command table and block codecs by type id. One Ethernet class serves the plain Ethernet module
 * and the LAN modules, and one class serves the converter ("EXT.RIROVID") and the video module.
 * The converter also answers host queries about its partition list and its enabled outputs. The
 * bus control turns output records fetched from the host into group-indexed records, using an
 * index list it keeps as text in parameter 257.
 */
#include "panel/devices/ModuleDevices.h"

#include <cstring>

#include "common/codecs/ChannelBits.h"
#include "panel/codecs/ListValue.h"
#include "panel/codecs/ModuleBlocks.h"
#include "panel/codecs/ModuleModels.h"
#include "panel/codecs/OutputIndexList.h"
#include "panel/codecs/PartitionList.h"
#include "panel/devices/QueryOutput.h"

using namespace panel;

namespace {

// Both constants are 257 but belong to different tables: the converter's partition list and the
// bus control's index list.
constexpr int kPartitionListParameter = 257;
constexpr int kFirstOutputParameter = 513;
// The name at position i belongs to parameter 513 + i, so these five names cover 513 to 517, the
// converter's five output entries.
const std::vector<std::string_view> kConverterOutputs = {"Р1", "Р2", "Р3", "СО", "ЗО"};
constexpr int kIndexListParameter = 257;

}  // namespace

// Only "EXT.ETHERNET" gets the single 53/54 codec; every other type id reaching this class is
// treated as a LAN module and gets 153/154 and 155/156.
CDevice_EXT_Ethernet::CDevice_EXT_Ethernet(Allocator& allocator) : CPanelDevice(allocator) {
    AddParameterTable([&] { return MakeModuleParameters(GetTypeId()); });
    SetCommandTable(ModuleCommandTable(GetTypeId()));
    if (!IsLanModule()) {
        AddCodec(53, 54, EncodeEthernetModule, DecodeEthernetModule);
        return;
    }
    AddCodec(153, 154, EncodeLanModuleEthernet, DecodeLanModuleEthernet);
    AddCodec(155, 156, EncodeLanModulePstnLine, DecodeLanModulePstnLine);
}

// Non-LAN modules return -1 for every bit; LAN modules map the bit through their channel table.
int32_t CDevice_EXT_Ethernet::GetChannelWriteCode(int bit) const {
    return IsLanModule() ? BlockCodecs::kLanModuleChannels.Of(bit) : -1;
}

bool CDevice_EXT_Ethernet::IsLanModule() const {
    return GetTypeId() != "EXT.ETHERNET";
}

// The converter gets a logical-address setting and no block codec; any other type id gets the
// 157/158 codec, matching the 157 commands of "EXT.VR.01".
CDevice_EXT_Rirovid::CDevice_EXT_Rirovid(Allocator& allocator) : CPanelDevice(allocator) {
    AddParameterTable([&] { return MakeModuleParameters(GetTypeId()); });
    SetCommandTable(ModuleCommandTable(GetTypeId()));
    if (IsConverter()) {
        SetConfigValue("LogicalAddress", kLogicalAddress);
    } else {
        AddCodec(157, 158, EncodeRirovidModule, DecodeRirovidModule);
    }
}

bool CDevice_EXT_Rirovid::IsConverter() const {
    return GetTypeId() == "EXT.RIROVID";
}

// Non-converters succeed on every query without writing.
bool CDevice_EXT_Rirovid::Query(PluginQuery& query) {
    if (!IsConverter()) {
        return true;
    }
    switch (query.kind) {
        case kPluginQueryAddressList:
            return WriteQueryInts(query,
                                  ParsePartitionList(Values().GetValue(kPartitionListParameter)));
        // A missing input buffer fails; otherwise the whole list text in 257 is replaced by the
        // formatted numbers.
        case kPluginQuerySetAddressList: {
            if (query.input == nullptr) {
                return false;
            }
            std::vector<int32_t> numbers = ReadQueryInts(query);
            Values().SetValue(kPartitionListParameter, FormatPartitionList(numbers));
            return true;
        }
        case kPluginQueryOutputRecords: {
            std::vector<ControlOutputRecord> records;
            for (size_t i = 0; i < kConverterOutputs.size(); ++i) {
                int id = kFirstOutputParameter + static_cast<int>(i);
                // An output is reported when item 0 of its list value is nonzero, with a missing
                // item read as 0.
                if (GetListItemInt(Values(), id, 0) != 0) {
                    records.push_back(MakeOutputRecord(static_cast<int>(i), kConverterOutputs[i]));
                }
            }
            return WriteQueryRecords(query, records);
        }
        default:
            return true;
    }
}

bool CDevice_EXT_Rirovid::QueryBusyPartitions(std::vector<int32_t>& numbers) const {
    return AskHostForInts(kHostCodePartitionsInUse, numbers);
}

CDevice_EXT_PX::CDevice_EXT_PX(Allocator& allocator) : CPanelDevice(allocator) {
    AddParameterTable([&] { return MakeModuleParameters(GetTypeId()); });
    SetCommandTable(ModuleCommandTable(GetTypeId()));
    AddCodec(23, 24, EncodePhoneModule, DecodePhoneModule);
}

// No parameter table, command table or codec is registered for this type.
CDevice_EXT_Altonica::CDevice_EXT_Altonica(Allocator& allocator) : CPanelDevice(allocator) {}

// Only a parameter table is registered: no command table and no codec.
CDevice_BUS_Control::CDevice_BUS_Control(Allocator& allocator) : CPanelDevice(allocator) {
    AddParameterTable([&] { return MakeModuleParameters(GetTypeId()); });
}

// Only the records kind is handled. The buffer is checked against every record the host reported,
// before records without an index are dropped, so it must hold them all even when fewer are
// written; on failure outputLength is set to 0.
bool CDevice_BUS_Control::Query(PluginQuery& query) {
    if (query.kind != kPluginQueryRecords) {
        return true;
    }
    std::vector<ControlOutputRecord> reported;
    QueryOutputs(reported);
    if (query.output == nullptr ||
        query.outputSize < reported.size() * sizeof(ControlOutputRecord)) {
        query.outputLength = 0;
        return false;
    }
    std::vector<ControlOutputRecord> indexed;
    for (ControlOutputRecord record : reported) {
        int index = GetOutputIndex(record.ownerAddress, record.outputNumber);
        // Records with index 0 are left out; the others carry their index in groupIndex.
        if (index != 0) {
            record.groupIndex = static_cast<uint8_t>(index);
            indexed.push_back(record);
        }
    }
    return WriteQueryRecords(query, indexed);
}

// The answer is cut into whole records in order, and a trailing piece shorter than one record is
// ignored. Records are appended to what the vector already holds.
bool CDevice_BUS_Control::QueryOutputs(std::vector<ControlOutputRecord>& records) const {
    std::vector<uint8_t> answer;
    if (!AskHostAboutSelf(kHostCodeOutputRecords, answer)) {
        return false;
    }
    for (size_t offset = 0; offset + sizeof(ControlOutputRecord) <= answer.size();
         offset += sizeof(ControlOutputRecord)) {
        ControlOutputRecord record;
        std::memcpy(&record, answer.data() + offset, sizeof record);
        records.push_back(record);
    }
    return true;
}

// Fails when the host call fails or the answer is shorter than one record; only the first record's
// bytes are copied.
bool CDevice_BUS_Control::QueryDeviceName(int32_t objectId, DeviceRecord& record) const {
    std::vector<uint8_t> answer;
    if (!AskHost(kHostCodeDeviceRecord, objectId, answer, sizeof(DeviceRecord)) ||
        answer.size() < sizeof(DeviceRecord)) {
        return false;
    }
    std::memcpy(&record, answer.data(), sizeof record);
    return true;
}

int CDevice_BUS_Control::GetOutputIndex(int address, int output) const {
    return panel::GetOutputIndex(Values().GetValue(kIndexListParameter), address, output);
}

bool CDevice_BUS_Control::IsIndexUsed(int index) const {
    return panel::IsIndexUsed(Values().GetValue(kIndexListParameter), index);
}

// The whole list text is read, rewritten by the list helper and stored back, so a change to one
// address/output pair rewrites parameter 257 in full.
bool CDevice_BUS_Control::SetOutputIndex(int address, int output, int index) {
    std::string list = Values().GetValue(kIndexListParameter);
    return SetParameterText(kIndexListParameter,
                            panel::SetOutputIndex(list, address, output, index), true);
}
