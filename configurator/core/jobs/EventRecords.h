#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Event records of the event-log answer (command 64), one after the other, each opened by a type
// byte; numbers are little-endian:
//   1  20 bytes, skipped
//   2  time (32), transmitter ID (32), partition (8), message ID (16), device ID (32),
//      address (8), device type (8), event code (16), value type (8), value length n (8), value
//   3  7 bytes, skipped
//   4  9 bytes, skipped
//   7  time (32), event code (16), value type (8), value length n (8), value
//   8  time (32), text length n (8), text (windows-1251)

// The line texts of the records of types 2, 7 and 8, in order. Any other type, or a record that
// does not fit in the remaining bytes, ends the parsing.
std::vector<std::string> DecodeEventRecords(std::span<const uint8_t> records);

// Packed time: bits 0-5 year - 2000, 6-9 month, 10-14 day, 15-19 hour, 20-25 minute, 26-31
// second; shown as "dd.mm.yyyy hh:mm:ss".
std::string FormatPackedTime(uint32_t packed);

// A value by its type: 1 unsigned decimal, 2 a 4-byte float with two decimals, 3 text, 4 signed
// thousandths (the top bit of the last byte is the sign), 5 and 8 unsigned upper-case hex padded
// to an even digit count. Numbers take 1 to 8 bytes; any other length, or any other type, gives
// an empty text.
std::string FormatEventValue(int valueType, std::span<const uint8_t> value);
