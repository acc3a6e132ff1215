/*
 * Turns the binary event-log answer into text lines, one per event record. DecodeEventRecords
 * walks the buffer record by record, taking the type byte and the record's length, and stops at an
 * unknown type or at a record that overruns the buffer. Records of types 2, 7 and 8 become lines
 * through DeviceEventLine, OwnEventLine and TextLine. Each line joins FormatPackedTime's time, the
 * event name from FindEventName (or the bare code), and the value as formatted by
 * FormatEventValue. The number formatters all read little-endian through ReadLittleEndian.
 */
#include "jobs/EventRecords.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "base/Cp1251.h"
#include "jobs/EventNames.h"

namespace {

// The skipped types only move the offset on; they produce no line.
enum RecordType : uint8_t {
    kSkipped20 = 1,
    kDeviceEvent = 2,
    kSkipped7 = 3,
    kSkipped9 = 4,
    kOwnEvent = 7,
    kText = 8,
};

// Types 5 and 8 format alike. Any value type not listed gives an empty value text, and so no value
// part in the line.
enum ValueType {
    kUnsigned = 1,
    kFloat = 2,
    kTextValue = 3,
    kThousandths = 4,
    kHex = 5,
    kHexToo = 8,
};

// Byte i lands in bits 8i to 8i+7, so {0x34, 0x12} gives 0x1234. `count` must not exceed 8:
// FormatEventValue checks this with IsNumberLength, and U16/U32 pass 2 and 4.
uint64_t ReadLittleEndian(const uint8_t* bytes, size_t count) {
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    }
    return value;
}

bool IsNumberLength(size_t length) {
    return length >= 1 && length <= 8;
}

// The 4 bytes are copied into a float and printed fixed with two decimals, so 1.5f becomes "1.50".
// Any other size, or a to_chars error, gives an empty text.
std::string FormatFloat(std::span<const uint8_t> value) {
    if (value.size() != 4) {
        return {};
    }
    float number = 0;
    std::memcpy(&number, value.data(), sizeof(number));
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof(text), static_cast<double>(number),
                                      std::chars_format::fixed, 2);
    return error == std::errc() ? std::string(text, end) : std::string();
}

std::string FormatThousandths(std::span<const uint8_t> value) {
    const uint64_t raw = ReadLittleEndian(value.data(), value.size());
    // Sign-magnitude, not two's complement: the top bit of the last byte is the sign. For 2 bytes
    // {0xE8, 0x83}, raw is 0x83E8 and sign is 0x8000. The magnitude is 0x03E8 = 1000, which prints
    // as "-1.000".
    const uint64_t sign = uint64_t{1} << (8 * value.size() - 1);
    const uint64_t magnitude = raw & ~sign;
    char text[48];
    std::snprintf(text, sizeof(text), "%s%llu.%03llu", (raw & sign) != 0 ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 1000),
                  static_cast<unsigned long long>(magnitude % 1000));
    return text;
}

std::string FormatHex(std::span<const uint8_t> value) {
    char text[24];
    std::snprintf(text, sizeof(text), "%llX",
                  static_cast<unsigned long long>(ReadLittleEndian(value.data(), value.size())));
    std::string hex = text;
    // Upper-case hex padded to an even digit count: {0xAB, 0x0C} reads 0x0CAB, which prints "CAB"
    // and then "0CAB". A zero value gives "00".
    return hex.size() % 2 != 0 ? "0" + hex : hex;
}

// "Caption: value", or "Данные: value" when the event has no caption; empty without a value.
std::string ValuePart(const EventNameRow* row, int valueType, std::span<const uint8_t> value) {
    std::string formatted = FormatEventValue(valueType, value);
    if (formatted.empty()) {
        return {};
    }
    std::string caption = row != nullptr ? row->caption : "";
    return (caption.empty() ? std::string("Данные") : caption) + ": " + formatted;
}

// An unknown code shows as "Событие: " followed by its decimal number.
std::string EventName(const EventNameRow* row, uint32_t code) {
    return row != nullptr ? std::string(row->name) : "Событие: " + std::to_string(code);
}

uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(ReadLittleEndian(p, 4));
}
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(ReadLittleEndian(p, 2));
}

// Offsets from p, the byte after the type byte: time 0-3, transmitter ID 4-7, partition 8, message
// ID 9-10, device ID 11-14, address 15, device type 16, event code 17-18, value type 19, value
// length 20, value from 21. The details list them in another order, with both 32-bit IDs printed
// signed.
std::string DeviceEventLine(const uint8_t* p, size_t valueLength) {
    const uint32_t code = U16(p + 17);
    const EventNameRow* row = FindEventName(code);
    char details[256];
    std::snprintf(details, sizeof(details),
                  "Код соб.=%d,Раздел=%d,Адрес=%d,ID устр.=%d,Тип устр.=%d,ID сообщ.=%d,ID спи=%d",
                  static_cast<int>(code), p[8], p[15], static_cast<int32_t>(U32(p + 11)), p[16],
                  U16(p + 9), static_cast<int32_t>(U32(p + 4)));
    return FormatPackedTime(U32(p)) + " - " + EventName(row, code) + ", " +
           ValuePart(row, p[19], {p + 21, valueLength}) + " (" + details + ")";
}

// Offsets from p: time 0-3, event code 4-5, value type 6, value length 7, value from 8. Unlike the
// device event, this line has no details part.
std::string OwnEventLine(const uint8_t* p, size_t valueLength) {
    const uint32_t code = U16(p + 4);
    const EventNameRow* row = FindEventName(code);
    return FormatPackedTime(U32(p)) + " - " + EventName(row, code) + ", " +
           ValuePart(row, p[6], {p + 8, valueLength});
}

std::string TextLine(const uint8_t* p, size_t textLength) {
    // The text starts after the 4 time bytes and the 1 length byte.
    return FormatPackedTime(U32(p)) + " - " + ReadCp1251Field(p + 5, textLength);
}

}  // namespace

std::string FormatPackedTime(uint32_t packed) {
    char text[32];
    // Fields are masked but not range-checked: day 5 bits, month 4 bits, year 6 bits added to
    // 2000, hour 5 bits, minute and second 6 bits each. Out-of-range values print as they are.
    std::snprintf(text, sizeof(text), "%02u.%02u.%04u %02u:%02u:%02u", (packed >> 10) & 0x1F,
                  (packed >> 6) & 0x0F, 2000 + (packed & 0x3F), (packed >> 15) & 0x1F,
                  (packed >> 20) & 0x3F, (packed >> 26) & 0x3F);
    return text;
}

std::string FormatEventValue(int valueType, std::span<const uint8_t> value) {
    switch (valueType) {
        case kUnsigned:
            return IsNumberLength(value.size())
                       ? std::to_string(ReadLittleEndian(value.data(), value.size()))
                       : std::string();
        case kFloat:
            return FormatFloat(value);
        case kTextValue:
            // Text takes any length, zero included; only the number types need 1 to 8 bytes.
            return ReadCp1251Field(value.data(), value.size());
        case kThousandths:
            return IsNumberLength(value.size()) ? FormatThousandths(value) : std::string();
        case kHex:
        case kHexToo:
            return IsNumberLength(value.size()) ? FormatHex(value) : std::string();
        default:
            return {};
    }
}

std::vector<std::string> DecodeEventRecords(std::span<const uint8_t> records) {
    std::vector<std::string> lines;
    size_t offset = 0;
    while (offset < records.size()) {
        const uint8_t type = records[offset];
        const uint8_t* p = records.data() + offset + 1;
        // `left` counts the bytes after the type byte, which is what every record length below is
        // measured against.
        const size_t left = records.size() - offset - 1;
        // Bytes after the type byte; the variable records need their fixed part first.
        size_t length = 0;
        switch (type) {
            case kSkipped20:
                length = 20;
                break;
            case kSkipped7:
                length = 7;
                break;
            case kSkipped9:
                length = 9;
                break;
            case kDeviceEvent:
                // The length byte is read only when the fixed part fits; otherwise the fixed size
                // alone exceeds `left` and the check below stops. Example: type 2 with left = 25
                // and p[20] = 4 gives length 25, which fits, with a 4-byte value at p + 21.
                length = left >= 21 ? 21 + p[20] : 21;
                break;
            case kOwnEvent:
                length = left >= 8 ? 8 + p[7] : 8;
                break;
            case kText:
                length = left >= 5 ? 5 + p[4] : 5;
                break;
            default:
                return lines;
        }
        // A truncated record ends decoding, keeping the lines already made.
        if (length > left) {
            return lines;
        }
        if (type == kDeviceEvent) {
            lines.push_back(DeviceEventLine(p, length - 21));
        } else if (type == kOwnEvent) {
            lines.push_back(OwnEventLine(p, length - 8));
        } else if (type == kText) {
            lines.push_back(TextLine(p, length - 5));
        }
        // The extra 1 steps over the type byte.
        offset += 1 + length;
    }
    return lines;
}
