#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/codecs/ParameterAccess.h"

// The zone tables of the outside radio security systems "Астра" and "Стрелец" inside the
// 1024-byte serial-interface block (write code 157, read code 158). The offsets are those of the
// whole block, whose byte 1 names the protocol.
//
// "Астра" (protocol 10): 192 entries of 2 bytes at offsets 26 to 409, from the ","-list of
// parameter 5889. An item v (sensor number in bits 0-15, partition in bits 16-23, radio receiver
// in bits 24-31) is stored as byte 0 = the low byte of the sensor number and
// byte 1 = partition (low 4 bits) + 16 · receiver (low 4 bits).
//
// "Стрелец" (protocol 11): 256 local entries at offsets 24 to 535 from the ","-list of parameter
// 5633, then 16 global entries at offsets 536 to 567 from parameter 5634. An item d of 0 or more
// is stored as 0x80, d (low 8 bits); a negative item (-1: none) as 0, 0.
//
// Building writes at most the table's entries; entries beyond the end of a list stay zero.
namespace BlockCodecs {

inline constexpr size_t kInterfaceBlockSize = 1024;

inline constexpr int kRadioProtocolOff = 0;
inline constexpr int kRadioProtocolAstra = 10;
inline constexpr int kRadioProtocolStrelets = 11;

inline constexpr int kAstraTableParameter = 5889;
inline constexpr int kStreletsLocalParameter = 5633;
inline constexpr int kStreletsGlobalParameter = 5634;

inline constexpr size_t kAstraEntries = 192;
inline constexpr size_t kAstraOffset = 26;
inline constexpr size_t kStreletsLocalEntries = 256;
inline constexpr size_t kStreletsLocalOffset = 24;
inline constexpr size_t kStreletsGlobalEntries = 16;
inline constexpr size_t kStreletsGlobalOffset = 536;

// Writes the tables of the protocol into a block whose other bytes the caller has set; protocol 0
// or any other number writes nothing.
void EncodeRadioTables(const CParameterAccess& params, int protocol,
                       std::span<uint8_t, kInterfaceBlockSize> block);
// Stores the tables of the protocol as ","-lists (no trailing comma): every entry of the table,
// "Стрелец" entries without bit 7 of byte 0 as -1. Protocol 0 or any other number leaves the
// lists untouched.
void DecodeRadioTables(CParameterAccess& params, int protocol,
                       std::span<const uint8_t, kInterfaceBlockSize> block);

}  // namespace BlockCodecs
