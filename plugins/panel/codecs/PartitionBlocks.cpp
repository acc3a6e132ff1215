#include "codecs/PartitionBlocks.h"

#include <array>
#include <vector>

#include "base/TextHelpers.h"
#include "codecs/BlockFields.h"

namespace panel {

using namespace par;

namespace {

constexpr std::array kGeneration2Fields = {
    MarkerField(),      ByteField(1, kArmingAttempts), WordField(2, kArmingDelay),
    ByteField(4, 260),   // arming mode by loop 1
    ByteField(5, 261),   // arming control method
    ByteField(6, 263),   // RS 485 event
    ByteField(7, 264),   // lamp acknowledgement
    ByteField(8, 265),   // sound
    ByteField(16, 262),  // hidden-switch inversion
};
constexpr size_t kServiceCodeAt = 11;
constexpr size_t kExtensionTypeAt = 19;

constexpr std::array kL3_02Fields = {
    MarkerField(),
    ByteField(1, kArmingAttempts),
    WordField(2, kArmingDelay),
    ByteField(4, 260),  // arming mode by loop 1
    ByteField(5, 261),  // arming control method
    ConstantField(6, 0),
    ByteField(7, 263),  // lamp acknowledgement
    ConstantField(8, 0x0100, 2),
    ByteField(16, 264),  // hidden-switch inversion
};

FieldBlock ConfigRecord(ConfigRecordLayout layout) {
    if (layout == ConfigRecordLayout::Generation2) {
        return {kConfigRecordSize, kGeneration2Fields};
    }
    return {kConfigRecordSize, kL3_02Fields};
}

constexpr std::array kGeneration1Fields = {
    ByteField(0, kArmingAttempts),
    ByteField(1, kArmingDelay),
    ByteField(2, 260),
    ByteField(3, 261),
    ByteField(4, 262),
    ByteField(5, 263),
    NegatedField(6, 264),
    NegatedField(7, 265),
};
constexpr std::array kDrv05_02Fields = {
    ByteField(0, kArmingAttempts),
    ByteField(1, kArmingDelay),
    ByteField(2, 259),
    ByteField(3, 260),
    ByteField(4, 261),
    ByteField(5, 262),
    NegatedField(6, 263),
    NegatedField(7, 264),
};
constexpr std::array kL3Fields = {
    ByteField(0, kArmingAttempts),
    ByteField(1, kArmingDelay),
    ByteField(2, 260),
    ByteField(3, 261),
    ByteField(4, 262),
    ConstantField(5, 1),
    NegatedField(6, 263),
};

FieldBlock ConfigBlock(ConfigBlockLayout layout) {
    switch (layout) {
        case ConfigBlockLayout::Generation1:
            return {kConfigBlockSize, kGeneration1Fields};
        case ConfigBlockLayout::Drv05_02:
            return {kConfigBlockSize, kDrv05_02Fields};
        case ConfigBlockLayout::L3:
            break;
    }
    return {kConfigBlockSize, kL3Fields};
}

constexpr std::array kRestoreFields = {WordField(0, kRestoreTime)};
constexpr FieldBlock kRestoreBlock = {kRestoreBlockSize, kRestoreFields};

constexpr size_t kKeyBytes = 8;

size_t FirstEntryOffset(KeyBaseLayout layout) {
    return layout == KeyBaseLayout::Generation2 ? 8 : 0;
}

}  // namespace

bool BuildConfigRecord(const IParameterValues& values, ConfigRecordLayout layout, int extensionType,
                       std::span<uint8_t> buffer, uint32_t& length) {
    if (!BuildFieldBlock(ConfigRecord(layout), values, buffer, length)) {
        return false;
    }
    if (layout == ConfigRecordLayout::Generation2) {
        WriteTextField(GetText(values, kServiceCode),
                       buffer.subspan(kServiceCodeAt, kServiceCodeBytes), kServiceCodeBytes);
        buffer[kExtensionTypeAt] = static_cast<uint8_t>(extensionType);
    }
    return true;
}

bool ParseConfigRecord(IParameterValues& values, ConfigRecordLayout layout,
                       std::span<const uint8_t> answer, uint32_t& length) {
    std::vector<uint8_t> block = CopyAnswer(answer, kConfigRecordSize);
    ReadFields(ConfigRecord(layout).fields, values, block);
    if (layout == ConfigRecordLayout::Generation2) {
        values.SetValue(kServiceCode, ReadTextField(std::span<const uint8_t>(block).subspan(
                                          kServiceCodeAt, kServiceCodeBytes)));
    }
    length = kConfigRecordSize;
    return true;
}

bool BuildConfigBlock(const IParameterValues& values, ConfigBlockLayout layout,
                      std::span<uint8_t> buffer, uint32_t& length) {
    return BuildFieldBlock(ConfigBlock(layout), values, buffer, length);
}

bool ParseConfigBlock(IParameterValues& values, ConfigBlockLayout layout,
                      std::span<const uint8_t> answer, uint32_t& length) {
    return ParseFieldBlock(ConfigBlock(layout), values, answer, length);
}

bool BuildRestoreBlock(const IParameterValues& values, std::span<uint8_t> buffer,
                       uint32_t& length) {
    return BuildFieldBlock(kRestoreBlock, values, buffer, length);
}

bool ParseRestoreBlock(IParameterValues& values, std::span<const uint8_t> answer,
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

bool BuildKeyBase(const IParameterValues& values, KeyBaseLayout layout, std::span<uint8_t> buffer,
                  uint32_t& length, std::string& error) {
    size_t size = KeyBaseSize(layout);
    if (buffer.size() < size) {
        return false;
    }
    // Every key is decoded before anything is written, so a refused base leaves the buffer alone.
    std::vector<uint8_t> block(size, 0);
    if (layout == KeyBaseLayout::Generation2) {
        block[0] = kFrameMarker;
    }
    for (int i = 0; i < KeyBaseEntries(layout); ++i) {
        std::string key = KeyOfEntry(GetText(values, kFirstKey + i));
        std::array<uint8_t, kKeyBytes> bytes{};
        if (!HexToBytes(key, bytes.data(), bytes.size())) {
            error = "Некорректный номер ключа в записи " + std::to_string(i + 1);
            return false;
        }
        size_t offset = FirstEntryOffset(layout) + kKeyBytes * static_cast<size_t>(i);
        for (size_t b = 0; b < kKeyBytes; ++b) {
            block[offset + b] = bytes[kKeyBytes - 1 - b];
        }
    }
    std::copy(block.begin(), block.end(), buffer.begin());
    length = static_cast<uint32_t>(size);
    return true;
}

bool ParseKeyBase(IParameterValues& values, KeyBaseLayout layout, std::span<const uint8_t> answer,
                  uint32_t& length) {
    size_t size = KeyBaseSize(layout);
    std::vector<uint8_t> block = CopyAnswer(answer, size);
    for (int i = 0; i < KeyBaseEntries(layout); ++i) {
        size_t offset = FirstEntryOffset(layout) + kKeyBytes * static_cast<size_t>(i);
        std::array<uint8_t, kKeyBytes> bytes{};
        bool empty = true;
        for (size_t b = 0; b < kKeyBytes; ++b) {
            bytes[b] = block[offset + kKeyBytes - 1 - b];
            empty = empty && bytes[b] == 0;
        }
        std::string key;
        if (!empty) {
            BytesToHex(bytes.data(), bytes.size(), key);
        }
        int id = kFirstKey + i;
        values.SetValue(id, key + ";" + OwnerOfEntry(GetText(values, id)));
    }
    length = static_cast<uint32_t>(size);
    return true;
}

}  // namespace panel
