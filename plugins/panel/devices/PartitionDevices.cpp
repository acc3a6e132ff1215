/*
 * Sets up one partition device from its model's row, found by type id. The constructor registers
 * the family's parameter table, command table and name table, then its command blocks. Every block
 * reads and writes the same parameter values through the codecs. The generation-2 configuration
 * record may ask the program, each time it is built, which extension module the transmitter has.
 * Generation-2 partitions also follow the program's default service code, which arrives through a
 * configuration key.
 */
#include "panel/devices/PartitionDevices.h"

#include <cstring>

#include "panel/codecs/ModelLookup.h"
#include "panel/codecs/PartitionBlocks.h"

using namespace panel;

namespace {

// Pairs of write and read codes. The framed key base, 129 and 130, serves both generation 2 and
// L3_02.
constexpr int32_t kKeyBaseWrite = 5;
constexpr int32_t kKeyBaseRead = 6;
constexpr int32_t kFramedKeyBaseWrite = 129;
constexpr int32_t kFramedKeyBaseRead = 130;
constexpr int32_t kBlockWrite = 11;
constexpr int32_t kBlockRead = 12;
constexpr int32_t kRecordWrite = 139;
constexpr int32_t kRecordRead = 140;
constexpr int32_t kRestoreWrite = 87;
constexpr int32_t kRestoreRead = 88;
// A model whose fixedExtensionType holds this value has its extension type looked up from the host
// each time the record is built.
constexpr int kAskHostForExtension = -1;

}  // namespace

CPartitionDevice::CPartitionDevice(Allocator& allocator)
    : CPanelDevice(allocator), model_(RequireModel(PartitionModels(), GetTypeId())) {
    AddParameterTable([&] { return MakePartitionParameters(model_.family); });
    SetCommandTable(PartitionCommandTable(model_.family));
    SetNameTable(model_.nameTable);
    AddBlocks();
}

void CPartitionDevice::AddBlocks() {
    auto configBlock = [this](ConfigBlockLayout layout) {
        AddCodec(
            kBlockWrite, kBlockRead,
            [layout](auto& v, auto b, auto& l) { return BuildConfigBlock(v, layout, b, l); },
            [layout](auto& v, auto a, auto& l) { return ParseConfigBlock(v, layout, a, l); });
    };
    auto keyBase = [this](int32_t writeCode, int32_t readCode, KeyBaseLayout layout) {
        AddCodec(
            writeCode, readCode,
            [layout](auto& v, auto b, auto& l) { return BuildKeyBase(v, layout, b, l); },
            [layout](auto& v, auto a, auto& l) { return ParseKeyBase(v, layout, a, l); });
    };
    auto configRecord = [this](ConfigRecordLayout layout) {
        // Added by hand instead of through AddCodec, because building needs this device's host
        // access as well as its values.
        AddBlock({kRecordWrite, kRecordRead,
                  [this, layout](std::span<uint8_t> b, uint32_t& l) {
                      int extension = model_.fixedExtensionType;
                      // Only the generation-2 layout asks the host. Asking at each build means
                      // modules added after the partition was made are seen.
                      if (layout == ConfigRecordLayout::Generation2 &&
                          extension == kAskHostForExtension) {
                          extension = QueryExtensionType();
                      }
                      return BuildConfigRecord(Values(), layout, extension, b, l);
                  },
                  [this, layout](std::span<const uint8_t> a, uint32_t& l) {
                      return ParseConfigRecord(Values(), layout, a, l);
                  }});
    };
    // Each family gets one key base plus one configuration block or record, except two cases. Lmr
    // also gets the restore block 87/88. Bare gets nothing, so ProcessCommand refuses every code
    // for it.
    switch (model_.family) {
        case PartitionFamily::Generation2:
            keyBase(kFramedKeyBaseWrite, kFramedKeyBaseRead, KeyBaseLayout::Generation2);
            configRecord(ConfigRecordLayout::Generation2);
            break;
        case PartitionFamily::Generation1:
            keyBase(kKeyBaseWrite, kKeyBaseRead, KeyBaseLayout::Generation1);
            configBlock(ConfigBlockLayout::Generation1);
            break;
        case PartitionFamily::Drv05_02:
            keyBase(kKeyBaseWrite, kKeyBaseRead, KeyBaseLayout::Generation1);
            configBlock(ConfigBlockLayout::Drv05_02);
            break;
        case PartitionFamily::L3:
            keyBase(kKeyBaseWrite, kKeyBaseRead, KeyBaseLayout::Generation1);
            configBlock(ConfigBlockLayout::L3);
            break;
        case PartitionFamily::L3_02:
            // L3_02 sends the generation-1 key-base layout under the framed codes, next to the
            // 139/140 record.
            configRecord(ConfigRecordLayout::L3_02);
            keyBase(kFramedKeyBaseWrite, kFramedKeyBaseRead, KeyBaseLayout::Generation1);
            break;
        case PartitionFamily::Lmr:
            AddCodec(kRestoreWrite, kRestoreRead, BuildRestoreBlock, ParseRestoreBlock);
            keyBase(kKeyBaseWrite, kKeyBaseRead, KeyBaseLayout::Generation1);
            configBlock(ConfigBlockLayout::L3);
            break;
        case PartitionFamily::Bare:
            break;
    }
}

void CPartitionDevice::OnConfigValueSet(std::string_view key, std::string_view value) {
    if (model_.family != PartitionFamily::Generation2 || key != kDefaultServiceCodeKey) {
        return;
    }
    // The value is replaced only while it still equals the last default. Example: if the program
    // hands "A", a new object's built-in default becomes "A". A later "B" then replaces "A", but a
    // code the user changed to anything else stays.
    if (Values().GetValue(par::kServiceCode) == serviceCodeDefault_) {
        Values().SetValue(par::kServiceCode, value);
    }
    // Remembered even when not applied, so the next comparison uses the latest default.
    serviceCodeDefault_ = value;
}

int CPartitionDevice::QueryExtensionType() const {
    std::vector<uint8_t> answer;
    if (!AskHostAboutSelf(kHostCodeModuleRecords, answer)) {
        return 0;
    }
    // Only whole DeviceRecord entries are read; a trailing partial record is ignored. memcpy
    // copies each record out of the byte buffer without unaligned access.
    for (size_t offset = 0; offset + sizeof(DeviceRecord) <= answer.size();
         offset += sizeof(DeviceRecord)) {
        DeviceRecord record;
        std::memcpy(&record, answer.data() + offset, sizeof record);
        int type = ExtensionTypeOfModel(static_cast<int>(record.modelNumber));
        // The first module whose model maps to a nonzero type decides the result; later modules
        // are not examined.
        if (type != 0) {
            return type;
        }
    }
    return 0;
}
