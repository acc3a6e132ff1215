#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The 16-byte connection record that describes one destination of IP packets (TCP/IP, Ethernet
// and transit blocks), and its parameter text, a ";"-list of the keys P.0 to P.4:
//   offset 0, 4 bytes  P.0  IPv4 address a.b.c.d, stored as the bytes d c b a
//   offset 4, 2 bytes  P.1  first port
//   offset 6, 1 byte   P.2  the last port, stored as last minus first (low 8 bits)
//   offset 7, 1 byte   P.4
//   offset 8, 1 byte   P.3
//   offset 9, 7 bytes  zero
namespace BlockCodecs {

inline constexpr size_t kConnectionSize = 16;

// Fills the record from a connection text. A missing key reads as empty, so as 0, and a missing
// or invalid address as 255.255.255.255.
void ParseConnection(std::string_view text, std::span<uint8_t, kConnectionSize> record);
// The connection text of a record: ";P.0=<address>;P.1=<first>;P.2=<first + count>;P.3=..;P.4=..".
std::string FormatConnection(std::span<const uint8_t, kConnectionSize> record);

}  // namespace BlockCodecs
