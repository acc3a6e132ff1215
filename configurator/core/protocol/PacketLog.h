#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Whether the data of a device command carries a secret: the connection password (13, 141), SIM
// PINs (25/26, 143/144), GPRS passwords (15/16, 145/146), the partition's service code (11/12,
// 139/140) and the electronic keys and keypad passwords (5/6, 129/130).
bool CommandCarriesSecret(int code);

// Whether a packet of this kind and command code carries a secret: an authentication packet
// (kind 2, it carries the session key) or a command above.
bool PacketCarriesSecret(int kind, int code);

// The hex dump of a packet for a log (rows of eight bytes). When `shown` is below the length,
// only the first `shown` bytes are dumped, followed by a line that counts the bytes left out.
std::string DumpForLog(const uint8_t* bytes, size_t length, size_t shown);

// Two upper-case hex digits and a blank per byte, for one-line dumps; with `shown` below the
// length as above, on the same line.
std::string HexLineForLog(const uint8_t* bytes, size_t length, size_t shown);
