#pragma once

#include <cstdint>
#include <span>

#include "common/codecs/BlockLayout.h"

// Short builders for block field tables, so that a table reads like the block's byte list:
//   constexpr Field kFields[] = {U8(0, 257), U16(1, 1025), Ipv4(3, 769), PortCount(25, 516, 515)};
//   constexpr BlockLayout kBlock = PlainBlock(32, 53, kFields);
// Every builder takes the field's offset in the block and the parameter id it carries.
namespace BlockCodecs::Fields {

// Unsigned numbers of 1, 2 and 4 bytes; a signed number of 4 bytes.
constexpr Field U8(uint16_t offset, int id) {
    return {FieldKind::kUnsigned, offset, 1, id};
}

constexpr Field U16(uint16_t offset, int id) {
    return {FieldKind::kUnsigned, offset, 2, id};
}

constexpr Field U32(uint16_t offset, int id) {
    return {FieldKind::kUnsigned, offset, 4, id};
}

constexpr Field I32(uint16_t offset, int id) {
    return {FieldKind::kSigned, offset, 4, id};
}

// A windows-1251 text of at most `limit` characters (0: width - 1); a telephone is 16 bytes.
constexpr Field Text(uint16_t offset, uint16_t width, int id, int limit = 0) {
    return {FieldKind::kText, offset, width, id, limit};
}

constexpr Field Phone(uint16_t offset, int id) {
    return Text(offset, 16, id);
}

// A PIN of up to 4 characters with no zero byte; an empty value sends the default PIN.
constexpr Field Pin(uint16_t offset, int id) {
    return {FieldKind::kPin, offset, 4, id};
}

// A 32-bit IEEE number from a decimal text with a fraction.
constexpr Field Fraction(uint16_t offset, int id) {
    return {FieldKind::kFraction, offset, 4, id};
}

// An IPv4 address stored as d c b a; OrZero sends an address that does not convert as 0.
constexpr Field Ipv4(uint16_t offset, int id) {
    return {FieldKind::kIpv4, offset, 4, id};
}

constexpr Field Ipv4OrZero(uint16_t offset, int id) {
    return {FieldKind::kIpv4OrZero, offset, 4, id};
}

// A 16-byte connection record from a connection text.
constexpr Field Connection(uint16_t offset, int id) {
    return {FieldKind::kConnection, offset, 16, id};
}

// 2 bytes: the value in minutes sent as seconds.
constexpr Field MinutesAsSeconds(uint16_t offset, int id) {
    return {FieldKind::kMinutesAsSeconds, offset, 2, id};
}

// 1 byte: last port minus first port when that is 1 to 10, else 0.
constexpr Field PortCount(uint16_t offset, int lastPortId, int firstPortId) {
    return {FieldKind::kPortCount, offset, 1, lastPortId, firstPortId};
}

// 1 byte: 1 when the value reads 0, else 0.
constexpr Field SuppressionOff(uint16_t offset, int id) {
    return {FieldKind::kSuppressionOff, offset, 1, id};
}

// The channel bit of a block without channel byte.
constexpr int kNoChannel = -1;

// A block of the newer command set: marker 0xAA at offset 0, the channel byte (if any) at 1.
constexpr BlockLayout MarkedBlock(uint16_t size, int writeCode, std::span<const Field> fields,
                                  int channelBit = kNoChannel) {
    return {size, true, channelBit == kNoChannel ? kNoChannel : 1, channelBit, writeCode, fields};
}

// A block of the older command set: no marker, the channel byte (if any) at offset 0.
constexpr BlockLayout PlainBlock(uint16_t size, int writeCode, std::span<const Field> fields,
                                 int channelBit = kNoChannel) {
    return {size, false, channelBit == kNoChannel ? kNoChannel : 0, channelBit, writeCode, fields};
}

}  // namespace BlockCodecs::Fields
