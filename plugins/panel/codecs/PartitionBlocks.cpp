#include "panel/codecs/PartitionBlocks.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/TextHelpers.h"
#include "common/codecs/BlockFields.h"
#include "common/codecs/FieldValues.h"
#include "panel/codecs/BlockBuffer.h"
#include "panel/codecs/PanelBlocks.h"

namespace panel {

using namespace par;
using namespace BlockCodecs::Fields;
using BlockCodecs::BlockLayout;
using BlockCodecs::Field;

namespace {

constexpr Field kGeneration2Fields[] = {
    U8(1, kArmingAttempts),
    U16(2, kArmingDelay),
    U8(4, 260),  // arming mode by loop 1
    U8(5, 261),  // arming control method
    U8(6, 263),  // RS 485 event
    U8(7, 264),  // lamp acknowledgement
    U8(8, 265),  // sound
    Text(11, kServiceCodeBytes, kServiceCode, kServiceCodeBytes),
    U8(16, 262),  // hidden-switch inversion
};
constexpr size_t kExtensionTypeAt = 19;

constexpr Field kL3_02Fields[] = {
    U8(1, kArmingAttempts),
    U16(2, kArmingDelay),
    U8(4, 260),   // arming mode by loop 1
    U8(5, 261),   // arming control method
    U8(7, 263),   // lamp acknowledgement
    U8(16, 264),  // hidden-switch inversion
};
// Bytes 8 and 9 of the "PAR.Irvak.L3.02" record hold the constant 0x0100; not read back.
constexpr size_t kL3_02ConstantAt = 8;
constexpr uint32_t kL3_02Constant = 0x0100;

BlockLayout ConfigRecord(ConfigRecordLayout layout) {
    if (layout == ConfigRecordLayout::Generation2) {
        return MarkedBlock(kConfigRecordSize, 139, kGeneration2Fields);
    }
    return MarkedBlock(kConfigRecordSize, 139, kL3_02Fields);
}

constexpr Field kGeneration1Fields[] = {
    U8(0, kArmingAttempts), U8(1, kArmingDelay),    U8(2, 260), U8(3, 261), U8(4, 262), U8(5, 263),
    SuppressionOff(6, 264), SuppressionOff(7, 265),
};
constexpr Field kDrv05_02Fields[] = {
    U8(0, kArmingAttempts), U8(1, kArmingDelay),    U8(2, 259), U8(3, 260), U8(4, 261), U8(5, 262),
    SuppressionOff(6, 263), SuppressionOff(7, 264),
};
constexpr Field kL3Fields[] = {
    U8(0, kArmingAttempts), U8(1, kArmingDelay), U8(2, 260), U8(3, 261), U8(4, 262),
    SuppressionOff(6, 263),
};
// Byte 5 of the L3 block is always 1; not read back.
constexpr size_t kL3ConstantAt = 5;

BlockLayout ConfigBlock(ConfigBlockLayout layout) {
    switch (layout) {
        case ConfigBlockLayout::Generation1:
            return PlainBlock(kConfigBlockSize, 11, kGeneration1Fields);
        case ConfigBlockLayout::Drv05_02:
            return PlainBlock(kConfigBlockSize, 11, kDrv05_02Fields);
        case ConfigBlockLayout::L3:
            break;
    }
    return PlainBlock(kConfigBlockSize, 11, kL3Fields);
}

constexpr Field kRestoreFields[] = {U16(0, kRestoreTime)};
constexpr BlockLayout kRestoreBlock = PlainBlock(kRestoreBlockSize, 87, kRestoreFields);

constexpr size_t kKeyBytes = 8;
// A key's bytes in the order of its text: the CRC of a 1-Wire key first, its family code last.
using KeyBytes = std::array<uint8_t, kKeyBytes>;

size_t FirstEntryOffset(KeyBaseLayout layout) {
    return layout == KeyBaseLayout::Generation2 ? 8 : 0;
}

// The key an entry's value sends to the device; zeros, an empty slot, when it has none or its
// key is not hexadecimal or longer than 8 bytes. Fewer digits fill only the first bytes.
KeyBytes SentKeyOfEntry(std::string_view value) {
    KeyBytes bytes{};
    if (!HexToBytes(KeyOfEntry(value), bytes.data(), bytes.size())) {
        bytes.fill(0);
    }
    return bytes;
}

// A key as the device reports it: 16 upper-case digits; empty for eight zero bytes.
std::string KeyNumber(const KeyBytes& bytes) {
    if (std::all_of(bytes.begin(), bytes.end(), [](uint8_t byte) { return byte == 0; })) {
        return {};
    }
    std::string key;
    BytesToHex(bytes.data(), bytes.size(), key);
    return key;
}

// What a slot of the key base held before a read.
struct HeldEntry {
    std::string value;  // as stored
    std::string key;    // as the device holds it once sent (KeyNumber); empty for none
    std::string owner;
    // A key was typed: its owner waits for no other key, even when the key went out as an
    // empty slot.
    bool keyTyped = false;
    // Text the device cannot hold went out as an empty slot: a typed key that is not
    // hexadecimal, longer than 8 bytes, without a pair of digits or all zeros, or a value that
    // is no key entry at all.
    bool unsent = false;
};

HeldEntry HoldEntry(std::string value) {
    HeldEntry held;
    held.key = KeyNumber(SentKeyOfEntry(value));
    held.owner = OwnerOfEntry(value);
    held.keyTyped = !KeyOfEntry(value).empty();
    held.unsent = held.key.empty() &&
                  (held.keyTyped || (!value.empty() && value.find(';') == std::string::npos));
    held.value = std::move(value);
    return held;
}

// The owner that slot `slot` takes for the key the device reports there, from what the program
// held before the read. An owner stays with the key it was typed for, never against another key:
// - a key the program held takes its owner, from its own slot or, moved, from the first slot
//   that held it;
// - a slot where no key was typed keeps its owner for whatever the device reports there (an
//   owner typed before the key was enrolled at the panel), empty slot included;
// - a slot whose key the device removed or replaced by one the program did not know has no
//   owner, and the owner of a key the device no longer holds goes with it; so does the owner of
//   a typed key that went out as an empty slot.
std::string OwnerAfterRead(const std::vector<HeldEntry>& held, size_t slot,
                           const std::string& reported) {
    if (!reported.empty()) {
        if (held[slot].key == reported) {
            return held[slot].owner;
        }
        const auto holder = std::find_if(held.begin(), held.end(), [&](const HeldEntry& other) {
            return other.key == reported;
        });
        if (holder != held.end()) {
            return holder->owner;
        }
    }
    return held[slot].keyTyped ? std::string() : held[slot].owner;
}

// The value of slot `slot` after the read: the key the device reports there and its owner; a
// slot the device holds empty keeps text that went out as that empty slot as it was typed.
std::string EntryAfterRead(const std::vector<HeldEntry>& held, size_t slot,
                           const std::string& reported) {
    if (reported.empty() && held[slot].unsent) {
        return held[slot].value;
    }
    return reported + ";" + OwnerAfterRead(held, slot, reported);
}

}  // namespace

bool BuildConfigRecord(const CParameterAccess& values, ConfigRecordLayout layout, int extensionType,
                       std::span<uint8_t> buffer, uint32_t& length) {
    if (!BuildFieldBlock(ConfigRecord(layout), values, buffer, length)) {
        return false;
    }
    if (layout == ConfigRecordLayout::Generation2) {
        buffer[kExtensionTypeAt] = static_cast<uint8_t>(extensionType);
    } else {
        BlockCodecs::PutLe(buffer.subspan(kL3_02ConstantAt, 2), kL3_02Constant);
    }
    return true;
}

bool ParseConfigRecord(CParameterAccess& values, ConfigRecordLayout layout,
                       std::span<const uint8_t> answer, uint32_t& length) {
    return ParseFieldBlock(ConfigRecord(layout), values, answer, length);
}

bool BuildConfigBlock(const CParameterAccess& values, ConfigBlockLayout layout,
                      std::span<uint8_t> buffer, uint32_t& length) {
    if (!BuildFieldBlock(ConfigBlock(layout), values, buffer, length)) {
        return false;
    }
    if (layout == ConfigBlockLayout::L3) {
        buffer[kL3ConstantAt] = 1;
    }
    return true;
}

bool ParseConfigBlock(CParameterAccess& values, ConfigBlockLayout layout,
                      std::span<const uint8_t> answer, uint32_t& length) {
    return ParseFieldBlock(ConfigBlock(layout), values, answer, length);
}

bool BuildRestoreBlock(const CParameterAccess& values, std::span<uint8_t> buffer,
                       uint32_t& length) {
    return BuildFieldBlock(kRestoreBlock, values, buffer, length);
}

bool ParseRestoreBlock(CParameterAccess& values, std::span<const uint8_t> answer,
                       uint32_t& length) {
    return ParseFieldBlock(kRestoreBlock, values, answer, length);
}

size_t KeyBaseSize(KeyBaseLayout layout) {
    return layout == KeyBaseLayout::Generation2 ? 280 : 128;
}

int KeyBaseEntries(KeyBaseLayout layout) {
    return layout == KeyBaseLayout::Generation2 ? 32 : 16;
}

std::string KeyOfEntry(std::string_view value) {
    size_t semicolon = value.find(';');
    return semicolon == std::string_view::npos ? std::string()
                                               : std::string(value.substr(0, semicolon));
}

std::string OwnerOfEntry(std::string_view value) {
    size_t semicolon = value.find(';');
    return semicolon == std::string_view::npos ? std::string()
                                               : std::string(value.substr(semicolon + 1));
}

bool BuildKeyBase(const CParameterAccess& values, KeyBaseLayout layout, std::span<uint8_t> buffer,
                  uint32_t& length) {
    size_t size = KeyBaseSize(layout);
    if (buffer.size() < size) {
        return false;
    }
    std::fill_n(buffer.begin(), size, 0);
    if (layout == KeyBaseLayout::Generation2) {
        buffer[0] = BlockCodecs::kBlockMarker;
    }
    for (int i = 0; i < KeyBaseEntries(layout); ++i) {
        // A key that cannot be read goes out as an empty slot; the other entries still go.
        const KeyBytes bytes = SentKeyOfEntry(values.GetValue(kFirstKey + i));
        size_t offset = FirstEntryOffset(layout) + kKeyBytes * static_cast<size_t>(i);
        for (size_t b = 0; b < kKeyBytes; ++b) {
            buffer[offset + b] = bytes[kKeyBytes - 1 - b];
        }
    }
    length = static_cast<uint32_t>(size);
    return true;
}

bool ParseKeyBase(CParameterAccess& values, KeyBaseLayout layout, std::span<const uint8_t> answer,
                  uint32_t& length) {
    size_t size = KeyBaseSize(layout);
    std::vector<uint8_t> block = CopyAnswer(answer, size);
    const size_t entries = static_cast<size_t>(KeyBaseEntries(layout));
    // What the program held before the read. A base read gives a partition it rebuilds its
    // stored values back before the partition's key base is read.
    std::vector<HeldEntry> held;
    for (size_t i = 0; i < entries; ++i) {
        held.push_back(HoldEntry(values.GetValue(kFirstKey + static_cast<int>(i))));
    }
    for (size_t i = 0; i < entries; ++i) {
        size_t offset = FirstEntryOffset(layout) + kKeyBytes * i;
        KeyBytes bytes{};
        for (size_t b = 0; b < kKeyBytes; ++b) {
            bytes[b] = block[offset + kKeyBytes - 1 - b];
        }
        values.SetValue(kFirstKey + static_cast<int>(i), EntryAfterRead(held, i, KeyNumber(bytes)));
    }
    length = static_cast<uint32_t>(size);
    return true;
}

}  // namespace panel
