/*
 * Checks the decoding of the device's event-log answers. FormatPackedTime turns a 32-bit packed
 * timestamp into "dd.mm.yyyy hh:mm:ss". FormatEventValue renders a typed value field. The event
 * name table gives each code a name and a value caption. DecodeEventRecords combines all three: it
 * walks a byte stream of records, each led by a type byte, and makes one text line per device, own
 * or text event while stepping over other record types.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "jobs/EventNames.h"
#include "jobs/EventRecords.h"

namespace {

// Fields sit low to high as year (6 bits, added to 2000), month (4), day (5), hour (5), minute (6)
// and second (6). No field is range-checked, so the all-ones word prints month 15, hour 31 and
// minute 63 as they are.
TEST(EventRecords, PackedTime) {
    // Year field 13, month 4, day 21, hour 5, minute 42, second 7.
    const uint32_t packed = 13u | 4u << 6 | 21u << 10 | 5u << 15 | 42u << 20 | 7u << 26;
    // Stored little-endian this word is 0D D5 A2 1E, the time bytes used by kDeviceEvent and
    // kOwnEvent below.
    EXPECT_EQ(packed, 0x1EA2D50Du);
    EXPECT_EQ(FormatPackedTime(packed), "21.04.2013 05:42:07");
    EXPECT_EQ(FormatPackedTime(0), "00.00.2000 00:00:00");
    EXPECT_EQ(FormatPackedTime(0xFFFFFFFFu), "31.15.2063 31:63:63");
}

// Each value type has its own format. Type 1 is an unsigned little-endian integer of 1 to 8 bytes.
// Type 2 is a 4-byte float printed with two decimals. Type 3 is text. Type 4 is sign and magnitude
// in thousandths. Types 5 and 8 are hex digits from the last byte to the first. Any other type, or
// a length the type cannot hold, gives an empty string.
TEST(EventRecords, Values) {
    struct Case {
        int type;
        std::vector<uint8_t> bytes;
        std::string text;
    };
    // Type 4 example: bytes 34 82 read as 0x8234. The top bit is the sign and 0x0234 = 564
    // thousandths, giving -0.564. With magnitude zero the sign still shows, as in -0.000.
    const Case cases[] = {
        {1, {0x05}, "5"},
        {1, {0x10, 0x27}, "10000"},
        {1, std::vector<uint8_t>(8, 0xFF), "18446744073709551615"},
        {1, {}, ""},                              // no bytes: nothing to show
        {1, std::vector<uint8_t>(9, 0x01), ""},   // more than 8 bytes: not read
        {2, {0x79, 0xE9, 0xF6, 0x42}, "123.46"},  // 123.456f
        {2, {0x00, 0x00, 0x80, 0xBF}, "-1.00"},   // -1.0f
        {2, {0x00, 0x00, 0x80}, ""},              // a float is 4 bytes
        {3, {'A', 'T', '+', 0xC0}, "AT+А"},       // windows-1251 text
        {3, {'O', 'K', 0x00, 'x'}, "OK"},         // up to a zero byte
        {4, {0x34, 0x82}, "-0.564"},              // sign bit set, magnitude 0x0234
        {4, {0x39, 0x30}, "12.345"},
        {4, {0x10, 0x27, 0x00, 0x80}, "-10.000"},
        {4, {0x07}, "0.007"},
        {4, {0x80}, "-0.000"},
        {4, {}, ""},
        {5, {0xBC, 0x0A}, "0ABC"},  // odd digit count gets a leading 0
        {5, {0x34, 0x12}, "1234"},
        {5, {0x00}, "00"},
        {8, {0x01, 0x02, 0x03}, "030201"},
        {8, std::vector<uint8_t>(8, 0xFF), "FFFFFFFFFFFFFFFF"},
        {8, std::vector<uint8_t>(9, 0xFF), ""},
        {6, {0x01}, ""},  // unknown value type
        {0, {0x01}, ""},
    };
    for (const Case& c : cases) {
        // The streamed suffix names the failing case, since the table rows carry no names of their
        // own.
        EXPECT_EQ(FormatEventValue(c.type, c.bytes), c.text)
            << "type " << c.type << ", " << c.bytes.size() << " bytes";
    }
}

// The table has 187 rows but 186 distinct codes, so FindEventName returns a single row for 1281;
// the expectation below holds that row. Names and captions are compared byte for byte, including
// the run of spaces for 880 and every spelling exactly as stored.
TEST(EventNames, TableRows) {
    auto table = GetEventNameTable();
    EXPECT_EQ(table.size(), 187u);
    std::set<uint32_t> codes;
    for (const EventNameRow& row : table) {
        codes.insert(row.code);
    }
    EXPECT_EQ(codes.size(), 186u);  // 1281 has two rows

    struct Case {
        uint32_t code;
        const char* name;
        const char* caption;
    };
    const Case cases[] = {
        {257, "Значение меньше порогового", ""},
        {259, "Сработка реле", "Номер реле"},
        {880, "            ", "Шлейф"},
        {1281, "Обобщенная неисправность", "Адрес"},
        {1050, "Разряд АКБ", ""},
        {1029, "Разряд АКБ", "Напряжение"},
        {1280, "Событие Cтрелец", "Событие"},
        {1295, "Отсутсвие основного питания (восстановление)", "Адрес"},
        {1814, "Окончание доставки событий", "Интервал времени следующей попытки (сек)"},
        {1821, "Истекло время активности GPRS на текущей сети", ""},
    };
    for (const Case& c : cases) {
        const EventNameRow* row = FindEventName(c.code);
        ASSERT_NE(row, nullptr) << c.code;
        EXPECT_STREQ(row->name, c.name) << c.code;
        EXPECT_STREQ(row->caption, c.caption) << c.code;
    }
    // A code absent from the table gives null. DecodeEventRecords then shows the event as
    // "Событие: <code>", as the unknownCode case below expects.
    EXPECT_EQ(FindEventName(0), nullptr);
    EXPECT_EQ(FindEventName(1000), nullptr);
}

// A device event (type 2) and an own event (type 7), written byte by byte.
const std::vector<uint8_t> kDeviceEvent = {
    0x02, 0x0D, 0xD5, 0xA2, 0x1E,  // 21.04.2013 05:42:07
    0xD2, 0x04, 0x00, 0x00,        // transmitter 1234
    0x01,                          // partition 1
    0x4D, 0x00,                    // message 77
    0xFF, 0xFF, 0xFF, 0xFF,        // device ID -1
    0x03,                          // address 3
    0x09,                          // device type 9
    0x74, 0x03,                    // event 884
    0x01, 0x01, 0x05,              // value type 1, one byte: 5
};
// An own event holds only the time, a 2-byte event code (05 04 = 1029) and the value, so its line
// has no bracketed device fields.
const std::vector<uint8_t> kOwnEvent = {
    0x07, 0x0D, 0xD5, 0xA2, 0x1E,  // 21.04.2013 05:42:07
    0x05, 0x04,                    // event 1029
    0x04, 0x02, 0x34, 0x82,        // value type 4, two bytes: -0.564
};
// A device event line adds the device fields in brackets after the value. Device ID bytes FF FF FF
// FF print as -1, so that field is read as signed.
const std::string kDeviceLine =
    "21.04.2013 05:42:07 - Тревога, Шлейф: 5 (Код соб.=884,Раздел=1,Адрес=3,ID устр.=-1,"
    "Тип устр.=9,ID сообщ.=77,ID спи=1234)";
const std::string kOwnLine = "21.04.2013 05:42:07 - Разряд АКБ, Напряжение: -0.564";

// Concatenates records so that one answer holds several of them in a row.
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(EventRecords, Decoding) {
    // Record type 1 is 21 bytes in all, type 3 is 8 bytes and type 4 is 10 bytes. These records
    // are stepped over without a line, and decoding carries on after each one.
    const std::vector<uint8_t> skipped1(21, 0x01);  // type 1 and 20 bytes of 0x01
    std::vector<uint8_t> skipped3 = {0x03, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> skipped4 = {0x04, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    // A type 8 record holds the time, one length byte and that many windows-1251 text bytes. Its
    // line is the time followed by the text.
    const std::vector<uint8_t> text = {0x08, 0x00, 0x00, 0x00, 0x00, 0x03, 0xCF, 0xD3, 0xCA};
    // Code 0x03E8 = 1000 has no table row and value type 6 has no format. The name becomes
    // "Событие: 1000" and the value text is empty.
    const std::vector<uint8_t> unknownCode = {0x07, 0, 0, 0, 0, 0xE8, 0x03, 0x06, 0x01, 0x01};
    // Code 0x0103 = 259 with a zero-length value: the caption "Номер реле" is dropped, but the ",
    // " after the name stays.
    const std::vector<uint8_t> emptyValue = {0x07, 0, 0, 0, 0, 0x03, 0x01, 0x01, 0x00};
    const std::string start = "00.00.2000 00:00:00 - ";
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<std::string> lines;
    };
    // Decoding stops at the first unknown record type or at a record that runs past the end, and
    // it keeps every line decoded before that point. A record after the bad one is never reached.
    const Case cases[] = {
        {"every kind in a row",
         Join({kDeviceEvent, skipped1, kOwnEvent, skipped3, text, skipped4}),
         {kDeviceLine, kOwnLine, start + "ПУК"}},
        {"unknown code, unknown value type", unknownCode, {start + "Событие: 1000, "}},
        {"empty value", emptyValue, {start + "Сработка реле, "}},
        {"unknown type ends the answer", Join({kOwnEvent, {0x05, 1, 2, 3}, kOwnEvent}), {kOwnLine}},
        {"record cut short",
         Join({kOwnEvent, {kOwnEvent.begin(), kOwnEvent.end() - 1}}),
         {kOwnLine}},
        {"fixed part cut short", Join({kOwnEvent, {0x02, 1, 2, 3}}), {kOwnLine}},
        {"skipped record cut short", Join({kOwnEvent, {0x01, 0, 0}}), {kOwnLine}},
        {"value length past the end", {0x08, 0, 0, 0, 0, 0x05, 'a'}, {}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeEventRecords(c.bytes), c.lines) << c.name;
    }
}

}  // namespace
