#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "panel/codecs/ParameterValues.h"

namespace panel {

// The blocks of the partitions. Builders clear the block and fail, writing nothing, when the
// buffer is too small; parsers read a short answer as zeros and never fail. Both set the length
// to the block's size.

namespace par {
inline constexpr int kArmingAttempts = 257;
inline constexpr int kArmingDelay = 258;
inline constexpr int kServiceCode = 266;  // generation 2
inline constexpr int kFirstKey = 513;     // key entry i is kFirstKey + i
inline constexpr int kRestoreTime = 769;  // "PAR.LMR.01"
}  // namespace par

inline constexpr size_t kConfigRecordSize = 32;
inline constexpr size_t kConfigBlockSize = 8;
inline constexpr size_t kRestoreBlockSize = 33;
inline constexpr size_t kServiceCodeBytes = 4;

// The 32-byte records of commands 139 and 140, which open with 0xAA.
enum class ConfigRecordLayout {
    Generation2,  // attempts, delay, arming settings, service code, extension interface type
    L3_02,        // the "PAR.Irvak.L3.02" record with the constant 0x0100 at bytes 8-9
};
// `extensionType` goes into byte 19 of the generation-2 record (built only).
bool BuildConfigRecord(const CParameterAccess& values, ConfigRecordLayout layout, int extensionType,
                       std::span<uint8_t> buffer, uint32_t& length);
bool ParseConfigRecord(CParameterAccess& values, ConfigRecordLayout layout,
                       std::span<const uint8_t> answer, uint32_t& length);

// The 8-byte blocks of commands 11 and 12; the layouts differ in which id goes where.
enum class ConfigBlockLayout {
    Generation1,
    Drv05_02,  // ids of bytes 2 to 7 one lower
    L3,        // "PAR.Irvak.L3" and "PAR.LMR.01": byte 5 always 1, byte 7 unused
};
bool BuildConfigBlock(const CParameterAccess& values, ConfigBlockLayout layout,
                      std::span<uint8_t> buffer, uint32_t& length);
bool ParseConfigBlock(CParameterAccess& values, ConfigBlockLayout layout,
                      std::span<const uint8_t> answer, uint32_t& length);

// Commands 87 and 88 of "PAR.LMR.01", 33 bytes: the alarm restore time, 16 bits.
bool BuildRestoreBlock(const CParameterAccess& values, std::span<uint8_t> buffer, uint32_t& length);
bool ParseRestoreBlock(CParameterAccess& values, std::span<const uint8_t> answer, uint32_t& length);

// The key bases: 8 bytes per entry, the key's bytes in the reverse of the text's order.
enum class KeyBaseLayout {
    Generation2,  // 280 bytes: 0xAA, then 32 entries from byte 8
    Generation1,  // 128 bytes: 16 entries from byte 0
};
size_t KeyBaseSize(KeyBaseLayout layout);
int KeyBaseEntries(KeyBaseLayout layout);
// Fails, writing nothing, when the buffer is too small. An entry whose key is not hexadecimal
// or longer than 8 bytes goes out as eight zero bytes, which the device takes as an empty slot.
bool BuildKeyBase(const CParameterAccess& values, KeyBaseLayout layout, std::span<uint8_t> buffer,
                  uint32_t& length);
// Each entry's key becomes 16 upper-case digits (empty for eight zero bytes). Owners live only in
// the stored values and stay with their keys: a key the values held, in any slot, takes its
// owner; a slot where no key was typed keeps its owner; any other slot has none, so the owner of
// a typed key that went out as an empty slot goes to no key the device reports. A slot the
// device holds empty keeps such a key, or a value that is no key entry, as it was typed.
bool ParseKeyBase(CParameterAccess& values, KeyBaseLayout layout, std::span<const uint8_t> answer,
                  uint32_t& length);

// KEY and OWNER of a key entry value "KEY;OWNER"; a value without ";" has neither.
std::string KeyOfEntry(std::string_view value);
std::string OwnerOfEntry(std::string_view value);

}  // namespace panel
