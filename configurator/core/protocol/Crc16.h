#pragma once

#include <cstddef>
#include <cstdint>

// The CRC-16 of the device protocol: polynomial 0x1021, most significant bit first, each byte
// entering at the low end of the register (crc = (crc << 8) ^ T[crc >> 8] ^ byte). Initial value
// 0 at every call site; an empty run returns the initial value. "abc" gives 0x1EE4 and
// "123456789" 0xBEEF. The value is stored little-endian after the bytes it covers.
uint16_t Crc16(const void* data, size_t length, uint16_t initial = 0);
