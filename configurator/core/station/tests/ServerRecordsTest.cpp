// The program's server records: the library's XML texts (windows-1251, converted at the
// boundary), the binary form, defaults and copies.

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "base/ByteBuffer.h"
#include "station/ServerRecords.h"
#include "station/ServerText.h"

namespace {

using Bytes = std::vector<uint8_t>;

// An event as the library prints it, in windows-1251: Info is "Тревога & отмена". The fields
// the library does not write (CreateDateTime, ChannelNet, ShiftID) are absent, and so, here, is
// DeviceAddress.
const std::string kEventText =
    "<?xml version=\"1.0\" encoding=\"windows-1251\" ?>\r\n"
    "<eventlist>\r\n"
    "\t<event>\r\n"
    "\t\t<var name=\"DateTime\">07052A150407DD07</var>\r\n"
    "\t\t<var name=\"ID\">4294967295</var>\r\n"
    "\t\t<var name=\"Type\">2</var>\r\n"
    "\t\t<var name=\"SubType\">-2</var>\r\n"
    "\t\t<var name=\"DeviceID\">12</var>\r\n"
    "\t\t<var name=\"ObjectID\">-1</var>\r\n"
    "\t\t<var name=\"Info\">\xD2\xF0\xE5\xE2\xEE\xE3\xE0 &amp; \xEE\xF2\xEC\xE5\xED\xE0</var>\r\n"
    "\t\t<var name=\"ObjectStateChange\">65536</var>\r\n"
    "\t\t<var name=\"Partition\">3</var>\r\n"
    "\t\t<var name=\"DeviceNumber\">1234</var>\r\n"
    "\t\t<var name=\"KeyNumber\">-1</var>\r\n"
    "\t\t<var name=\"DataSize\">3</var>\r\n"
    "\t\t<var name=\"Data\">0a1bff</var>\r\n"
    "\t</event>\r\n"
    "</eventlist>\r\n";

// The first text, with a declaration, gets its bytes converted and its encoding renamed to UTF-8.
// The second, without one, has its attribute and content converted and gains no label. The third
// declares no encoding and stays as it was.
TEST(ServerText, XmlOfTheLibraryBecomesUtf8AndSaysSo) {
    EXPECT_EQ(ServerXmlToUtf8("<?xml version=\"1.0\" encoding=\"windows-1251\" ?>\r\n"
                              "<a>\xC0\xFF</a>\r\n"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<a>Ая</a>\r\n");
    EXPECT_EQ(ServerXmlToUtf8("<a b='\xC0'>\xE0</a>"), "<a b='А'>а</a>");
    EXPECT_EQ(ServerXmlToUtf8("<?xml version=\"1.0\"?><a/>"), "<?xml version=\"1.0\"?><a/>");
}

TEST(ServerRecords, EventFromTheLibrarysText) {
    CSimpleEventData event;
    // The text goes through ServerXmlToUtf8 first, as at the library boundary, so the converted
    // Cyrillic and the &amp; entity arrive as UTF-8 text.
    ASSERT_TRUE(event.LoadFromServerText(ServerXmlToUtf8(kEventText)));
    EXPECT_EQ(event.dateTime, (ServerTime{0x07, 0x05, 0x2A, 0x15, 0x04, 0x07, 0xDD, 0x07}));
    // 4294967295 is the largest unsigned 32-bit value and loads unchanged.
    EXPECT_EQ(event.id, 0xFFFFFFFFu);
    EXPECT_EQ(event.type, 2);
    EXPECT_EQ(event.subType, -2);
    EXPECT_EQ(event.deviceId, 12u);
    EXPECT_EQ(event.objectId, 0xFFFFFFFFu);  // the library writes 32-bit fields signed
    EXPECT_EQ(event.info, "Тревога & отмена");
    EXPECT_EQ(event.objectStateChange, 0x10000u);
    EXPECT_EQ(event.partition, 3);
    EXPECT_EQ(event.deviceNumber, 1234u);
    EXPECT_EQ(event.keyNumber, -1);
    EXPECT_EQ(event.data, (Bytes{0x0A, 0x1B, 0xFF}));
    // Absent fields read as 0, not as the defaults of a new event.
    EXPECT_EQ(event.createDateTime, ServerTime{});
    EXPECT_EQ(event.channelNet, 0);
    EXPECT_EQ(event.shiftId, 0u);
    EXPECT_EQ(event.deviceAddress, 0);
    EXPECT_EQ(event.objectNumber, 0u);
}

TEST(ServerRecords, TextsThatHoldNoRecord) {
    CRV_DeviceData device;
    // An empty text, an unclosed element, a list with no record and a list of another record kind
    // all fail. An empty device element loads, because absent fields are allowed.
    EXPECT_FALSE(device.LoadFromServerText(""));
    EXPECT_FALSE(device.LoadFromServerText("<devicelist><device>"));
    EXPECT_FALSE(device.LoadFromServerText("<devicelist />"));
    EXPECT_FALSE(device.LoadFromServerText("<objectlist><object/></objectlist>"));
    EXPECT_TRUE(device.LoadFromServerText("<devicelist><device/></devicelist>"));
}

// A text that holds a zero byte is refused, never read up to it; bytes that are no UTF-8 are
// read as windows-1251 characters, so no lead byte swallows the quote or tag after it.
TEST(ServerRecords, TextsThatDoNotSurviveAreRefused) {
    const std::string record =
        "<devicelist><device><var name=\"Name\">A</var></device></devicelist>";
    CRV_DeviceData device;
    // A zero byte after a complete record still fails the load: the text is never cut at the zero.
    EXPECT_FALSE(device.LoadFromServerText(record + std::string(1, '\0') + "<x>"));
    // The conversion keeps the zero byte inside the value, so the parse refuses it.
    EXPECT_FALSE(device.LoadFromServerText(
        ServerXmlToUtf8("<devicelist><device><var name=\"Name\">" + std::string(1, '\0') +
                        "</var></device></devicelist>")));
    // 0xD0 alone is no UTF-8. Read as a windows-1251 character, it leaves the closing tag and the
    // next var intact, so ID 7 still loads.
    ASSERT_TRUE(device.LoadFromServerText(
        "<devicelist><device><var name=\"Name\">\xD0</var><var name=\"ID\">7</var></device>"
        "</devicelist>"));
    EXPECT_EQ(device.name, "Р");
    EXPECT_EQ(device.id, 7u);
    TiXmlDocument document;
    // Five bytes, the last of them a zero, are refused, and the document stays empty afterwards.
    EXPECT_FALSE(ParseUtf8Xml(std::string_view("<a/>\0", 5), document));
    EXPECT_EQ(document.FirstChild(), nullptr);
}

TEST(ServerRecords, BadHexFailsTheLoad) {
    struct Case {
        const char* var;
        bool loads;
    };
    // DateTime takes at most eight hex bytes: eight or four load, nine or a non-hex pair fail.
    // Data longer than DataSize fails, while a DataSize larger than the Data loads.
    const Case cases[] = {
        {"<var name=\"DateTime\">0102030405060708</var>", true},
        {"<var name=\"DateTime\">01020304</var>", true},  // fills the leading bytes
        {"<var name=\"DateTime\">010203040506070809</var>", false},
        {"<var name=\"DateTime\">01GG</var>", false},
        {"<var name=\"DataSize\">1</var><var name=\"Data\">0102</var>", false},
        {"<var name=\"DataSize\">1000000</var><var name=\"Data\">01</var>", true},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("<eventlist><event>") + c.var + "</event></eventlist>";
        CSimpleEventData event;
        EXPECT_EQ(event.LoadFromServerText(text), c.loads) << c.var;
    }
    CSimpleEventData event;
    // Hex digits of either case are read: "A1b2" fills the first two DateTime bytes and leaves the
    // rest zero. DataSize 9 with two data bytes keeps just those two.
    ASSERT_TRUE(event.LoadFromServerText(
        "<eventlist><event><var name=\"DateTime\">A1b2</var><var name=\"DataSize\">9</var>"
        "<var name=\"Data\">0102</var></event></eventlist>"));
    EXPECT_EQ(event.dateTime, (ServerTime{0xA1, 0xB2, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(event.data, (Bytes{1, 2}));  // only the bytes the text holds
}

TEST(ServerRecords, NewRecords) {
    // A new event uses -1 for its signed 16-bit fields and all-ones for DeviceNumber and
    // ObjectNumber, but 0 for its ID.
    const CSimpleEventData event;
    for (int16_t v : {event.type, event.subType, event.deviceAddress, event.partition,
                      event.sensorNumber, event.pinNumber, event.keyNumber}) {
        EXPECT_EQ(v, -1);
    }
    EXPECT_EQ(event.deviceNumber, 0xFFFFFFFFu);
    EXPECT_EQ(event.objectNumber, 0xFFFFFFFFu);
    EXPECT_EQ(event.id, 0u);
    EXPECT_TRUE(event.info.empty());

    // The clock is read before and after the two constructions, so every second the constructor
    // could have seen is a candidate, and a tick between the reads cannot fail the test.
    const std::time_t before = std::time(nullptr);
    const CRV_ObjectData object;
    const CRV_ObjectData other;
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(object.key, 0xFFFFFFFFu);
    // Local time at construction: second, minute, hour, day, month, year (LE), 0.
    std::vector<ServerTime> possible;
    for (std::time_t t = before; t <= after; ++t) {
        std::tm local{};
        ::localtime_r(&t, &local);
        // The year is split low byte first, e.g. 0x07E8 gives 0xE8 then 0x07, and the month is
        // made one-based from tm_mon.
        possible.push_back(
            ServerTime{static_cast<uint8_t>(local.tm_sec), static_cast<uint8_t>(local.tm_min),
                       static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_mday),
                       static_cast<uint8_t>(local.tm_mon + 1),
                       static_cast<uint8_t>((local.tm_year + 1900) & 0xFF),
                       static_cast<uint8_t>((local.tm_year + 1900) >> 8), 0});
    }
    EXPECT_NE(std::find(possible.begin(), possible.end(), object.captureDateTime), possible.end());
    // A fresh GUID without braces, upper-case hex, version 4.
    ASSERT_EQ(object.guid.size(), 36u);
    // Dashes at 8, 13, 18 and 23 give the 8-4-4-4-12 grouping; every other character must be an
    // upper-case hex digit.
    for (size_t i = 0; i < object.guid.size(); ++i) {
        const char c = object.guid[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            EXPECT_EQ(c, '-');
        } else {
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << object.guid;
        }
    }
    // Position 14 is the first digit of the third group, which holds the version.
    EXPECT_EQ(object.guid[14], '4');
    // Two objects made one after the other still get different GUIDs.
    EXPECT_NE(object.guid, other.guid);
}

// The names of the var elements of a written record and their texts.
std::vector<std::pair<std::string, std::string>> VarsOf(const CRV_Record& record) {
    // The element takes the record's own XML name; SaveXml fills it with var children, which are
    // read back in document order.
    TiXmlElement element(record.GetXmlName());
    EXPECT_TRUE(record.SaveXml(element));
    std::vector<std::pair<std::string, std::string>> vars;
    for (const TiXmlElement* var = element.FirstChildElement(); var != nullptr;
         var = var->NextSiblingElement()) {
        EXPECT_STREQ(var->Value(), "var");
        const char* text = var->GetText();
        // An empty var has no text node, so a null GetText counts as an empty string.
        vars.emplace_back(var->Attribute("name"), text != nullptr ? text : "");
    }
    return vars;
}

TEST(ServerRecords, EventWrittenAsXml) {
    CSimpleEventData event;
    event.id = 0xFFFFFFFFu;
    event.objectId = 0x80000000u;
    event.info = "Пожар";
    event.shiftId = 7;
    event.data = {0x0A, 0x1B, 0xFF};
    event.createDateTime = {1, 2, 3, 4, 5, 0xE8, 0x07, 0};
    // Every field is written, in this fixed order, even the fields the library does not send.
    // 32-bit IDs are written unsigned, so 0x80000000 appears as 2147483648. DataSize is 3 from the
    // data's length, and Data is upper-case hex.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"DateTime", "0000000000000000"},
        {"CreateDateTime", "0102030405E80700"},
        {"ID", "4294967295"},
        {"Type", "-1"},
        {"SubType", "-1"},
        {"DeviceID", "0"},
        {"ObjectID", "2147483648"},
        {"ObjectGroupID", "0"},
        {"MessageID", "0"},
        {"Info", "Пожар"},
        {"ObjectState", "0"},
        {"ObjectStateChange", "0"},
        {"SourceType", "0"},
        {"SourceID", "0"},
        {"ChannelID", "0"},
        {"ChannelNet", "0"},
        {"ServerID", "0"},
        {"DeviceAddress", "-1"},
        {"Partition", "-1"},
        {"DeviceNumber", "4294967295"},
        {"ObjectNumber", "4294967295"},
        {"SensorNumber", "-1"},
        {"PinNumber", "-1"},
        {"KeyNumber", "-1"},
        {"SHiftID", "7"},
        {"DataSize", "3"},
        {"Data", "0A1BFF"}};
    EXPECT_EQ(VarsOf(event), expected);
}

TEST(ServerRecords, ObjectReadWithoutItsState) {
    // The Settings value carries the character references &#x0D;&#x0A;, so the loaded text holds a
    // real CR LF pair.
    const std::string text =
        "<objectlist><object>"
        "<var name=\"ID\">5</var><var name=\"Settings\">Timer.2=1&#x0D;&#x0A;Timer.3=0</var>"
        "<var name=\"State\">16777216</var><var name=\"StateMask\">6</var>"
        "<var name=\"DynamicState\">7</var><var name=\"MessageID\">9</var>"
        "<var name=\"Key\">8</var><var name=\"CaptureDateTime\">0102030405060708</var>"
        "</object></objectlist>";
    TiXmlDocument document;
    // The element is parsed directly, so that LoadXml can be called on it twice with different
    // options.
    ASSERT_TRUE(ParseUtf8Xml(text, document));
    const TiXmlElement& element =
        *document.FirstChildElement("objectlist")->FirstChildElement("object");

    CRV_ObjectData full;
    ASSERT_TRUE(full.LoadXml(element));
    EXPECT_EQ(full.settings, "Timer.2=1\r\nTimer.3=0");
    EXPECT_EQ(full.state, 0x1000000u);
    EXPECT_EQ(full.key, 8u);
    EXPECT_EQ(full.captureDateTime, (ServerTime{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(full.guid.empty());  // the library writes no GUID

    // With true, State, StateMask, DynamicState, Key and CaptureDateTime are skipped and keep the
    // values of a new object, while ID and MessageID still load.
    CRV_ObjectData partial;
    // A new object's capture time is taken at construction, so it is saved here to compare after
    // the load.
    const ServerTime capture = partial.captureDateTime;
    ASSERT_TRUE(partial.LoadXml(element, true));
    EXPECT_EQ(partial.id, 5u);
    EXPECT_EQ(partial.messageId, 9u);
    EXPECT_EQ(partial.state, 0u);
    EXPECT_EQ(partial.stateMask, 0u);
    EXPECT_EQ(partial.dynamicState, 0u);
    EXPECT_EQ(partial.key, 0xFFFFFFFFu);
    EXPECT_EQ(partial.captureDateTime, capture);
}

// A device in binary form, written out by hand.
const Bytes kDeviceBytes = {
    1,    0,    0,    0,                      // ID
    2,    0,    0,    0,                      // Number
    3,    0,    0,    0,                      // Type
    4,    0,    0,    0,                      // Flags
    2,    0,    0,    0,    'A',  'B',        // Name
    0,    0,    0,    0,                      // Descr
    0,    0,    0,    0,                      // Password
    1,    0,    0,    0,    'S',              // Settings
    0,    0,    0,    0,                      // Info
    0,    0,    0,    0,                      // SignalInfo
    1,    0,    0,    0,    0xAA,             // DataSize, Data
    0x04, 0x03, 0x02, 0x01,                   // State
    1,    2,    3,    4,    5,    6,   7, 8,  // CaptureDateTime
};

TEST(ServerRecords, DeviceInBinaryForm) {
    CRV_DeviceData device;
    device.id = 1;
    device.number = 2;
    device.type = 3;
    device.flags = 4;
    device.name = "AB";
    device.settings = "S";
    device.data = {0xAA};
    device.state = 0x01020304;
    device.captureDateTime = {1, 2, 3, 4, 5, 6, 7, 8};
    CByteBuffer written;
    // The fields are written in the order of kDeviceBytes: integers as four little-endian bytes,
    // so 0x01020304 becomes 04 03 02 01; strings and data as a four-byte count and then their
    // bytes.
    ASSERT_TRUE(device.SaveBinary(written));
    EXPECT_EQ(Bytes(written.GetData(), written.GetData() + written.GetLength()), kDeviceBytes);

    CByteBuffer reader = CByteBuffer::View(kDeviceBytes.data(), kDeviceBytes.size());
    CRV_DeviceData loaded;
    ASSERT_TRUE(loaded.LoadBinary(reader));
    EXPECT_EQ(reader.GetRemaining(), 0u);
    EXPECT_EQ(loaded.name, "AB");
    EXPECT_EQ(loaded.settings, "S");
    EXPECT_EQ(loaded.data, Bytes{0xAA});
    EXPECT_EQ(loaded.state, 0x01020304u);
    EXPECT_EQ(loaded.captureDateTime, device.captureDateTime);

    // Cut anywhere, it fails.
    for (size_t length : {size_t{0}, size_t{3}, size_t{17}, size_t{21}, kDeviceBytes.size() - 1}) {
        // Length 3 stops inside ID, 17 inside the Name count, 21 between the two name bytes, and
        // one short of the full size drops the last CaptureDateTime byte.
        CByteBuffer cut = CByteBuffer::View(kDeviceBytes.data(), length);
        CRV_DeviceData failed;
        EXPECT_FALSE(failed.LoadBinary(cut)) << length;
    }
    // A name whose count claims more than remains fails and leaves the cursor at the name.
    Bytes claim = kDeviceBytes;
    // Byte 16 is the low byte of the Name count, so 0xFF claims 255 name bytes where far fewer
    // remain.
    claim[16] = 0xFF;
    CByteBuffer claimReader = CByteBuffer::View(claim.data(), claim.size());
    CRV_DeviceData failed;
    EXPECT_FALSE(failed.LoadBinary(claimReader));
    // The cursor stays at 16, where the count starts, not after the count.
    EXPECT_EQ(claimReader.GetPosition(), 16u);
}

TEST(ServerRecords, CopyGoesThroughTheBinaryForm) {
    CRV_ObjectData object;
    object.id = 7;
    object.name = "Склад";
    object.gbr = "ГБР 2";
    object.data = {1, 2, 3};
    object.state = 0x2000000;
    CRV_ObjectData copy;
    // The copy keeps the source's GUID, not the fresh one that its own constructor made.
    ASSERT_TRUE(copy.CopyFrom(object));
    EXPECT_EQ(copy.id, 7u);
    EXPECT_EQ(copy.name, "Склад");
    EXPECT_EQ(copy.gbr, "ГБР 2");
    EXPECT_EQ(copy.guid, object.guid);
    EXPECT_EQ(copy.data, object.data);
    EXPECT_EQ(copy.state, object.state);

    CRV_DeviceData device;
    // Copying from a record of another kind fails.
    EXPECT_FALSE(device.CopyFrom(object));
    // Create makes a new record of the same kind, with its own fresh GUID.
    std::unique_ptr<CRV_Record> created = object.Create();
    ASSERT_NE(dynamic_cast<CRV_ObjectData*>(created.get()), nullptr);
    EXPECT_NE(static_cast<CRV_ObjectData*>(created.get())->guid, object.guid);
}

}  // namespace
