#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace panel {

// Electronic keys and keypad passwords of the partitions. A key text is 16 hexadecimal digits,
// most significant byte first: for a 1-Wire key the CRC, the six serial bytes, the family code.

// The Dallas/Maxim 1-Wire CRC-8 (reflected polynomial 0x8C, initial value 0, no final XOR).
uint8_t Crc8(std::span<const uint8_t> bytes);

// True for exactly 16 hexadecimal digits (either case) whose first pair is the CRC-8 of the
// seven bytes that follow, taken from the end of the text.
bool CheckKeyText(std::string_view key);

// A keypad password of 1 to 12 characters as a key of the family 01 with a valid CRC: the
// password padded with leading zeros to 12 digits, behind its CRC and before "01". Empty for an
// empty or longer password or one that is not hexadecimal.
std::string EncodePasswordAsKey(std::string_view password);

// The middle 12 digits of a 16-digit key without their leading zeros; empty for any other length.
std::string DecodeKeyToPassword(std::string_view key);

// The key stored for a typed password, or false when the password would not come back as typed
// (empty result of the encoding, a leading zero, lower-case digits, more than 12 characters).
// An empty password is accepted and gives an empty key.
bool EncodeTypedPassword(std::string_view password, std::string& key);

}  // namespace panel
