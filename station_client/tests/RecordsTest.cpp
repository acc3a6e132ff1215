// Server records in binary and XML form. Every expected byte and text is written by hand from
// the record tables.

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "Records.h"
#include "RvcLibrary.h"
#include "StationTestSupport.h"
#include "XmlRender.h"

namespace {

using namespace stationtest;
using namespace rvc;

// An eight-byte time value shared by the binary and XML cases; the tests only compare it byte for
// byte, and kTimeBytes holds the same value as a byte list for ByteWriter.
const RvTime kTime = {0x00, 0x1E, 0x0C, 0x0F, 0x06, 0xE8, 0x07, 0x00};
const Bytes kTimeBytes(kTime.begin(), kTime.end());

// Loads the record from the bytes, checks that all of them were taken, and that saving gives
// the same bytes back.
template <class T>
T LoadExact(const Bytes& bytes) {
    T record;
    CByteBuffer buffer = CByteBuffer::View(bytes.data(), bytes.size());
    CRecordSerializer reader(buffer);
    EXPECT_TRUE(record.Load(reader));
    // A leftover byte means Load read fewer or shorter fields than the test wrote, so the record
    // layout and the hand-written bytes disagree.
    EXPECT_EQ(buffer.GetRemaining(), 0u);
    CByteBuffer saved;
    CRecordSerializer writer(saved);
    EXPECT_TRUE(record.Save(writer));
    // Saving must write the same fields in the same order and widths as Load read them, or the
    // round trip differs.
    EXPECT_EQ(Bytes(saved.GetData(), saved.GetData() + saved.GetLength()), bytes);
    return record;
}

TEST(BinaryRecords, Object) {
    // Layout as the checks trace it: ten 32-bit words (1st ID, 2nd Group, 5th DeviceID, 10th
    // ScheduleInterval), four strings (1st Name, 4th Settings), the byte count 2 and the two Data
    // bytes, five words (4th MessageID, 5th Key), then the time.
    const Bytes bytes = ByteWriter()
                            .U32s({7, 2, 15, 16, 300, 1, 4, 5, 60, 61})
                            .Str(Cp1251("Склад"))
                            .Str("")
                            .Str("pw")
                            .Str("a=1")
                            .U32(2)
                            .Raw({0xDE, 0xAD})
                            .U32s({8, 9, 10, 11, 0xFFFFFFFF})
                            .Raw(kTimeBytes)
                            .Get();
    auto o = LoadExact<CRV_ObjectData>(bytes);
    EXPECT_EQ(o.ID, 7u);
    EXPECT_EQ(o.Group, 2u);
    EXPECT_EQ(o.DeviceID, 300u);
    EXPECT_EQ(o.ScheduleInterval, 61u);
    EXPECT_EQ(o.Name, Cp1251("Склад"));
    EXPECT_EQ(o.Settings, "a=1");
    EXPECT_EQ(o.Data, (Bytes{0xDE, 0xAD}));
    EXPECT_EQ(o.MessageID, 11u);
    EXPECT_EQ(o.Key, 0xFFFFFFFFu);
    EXPECT_EQ(o.CaptureDateTime, kTime);
}

TEST(BinaryRecords, Device) {
    // Four words with Number second, five strings ending in Info, DataSize 0 with no bytes after
    // it, State 4, then the time.
    const Bytes bytes = ByteWriter()
                            .U32s({5, 12, 3, 1})
                            .Str("dev")
                            .Str("d")
                            .Str("p")
                            .Str("s")
                            .Str("i")
                            .U32s({0, 4})
                            .Raw(kTimeBytes)
                            .Get();
    auto d = LoadExact<CRV_DeviceData>(bytes);
    EXPECT_EQ(d.Number, 12u);
    EXPECT_EQ(d.Info, "i");
    EXPECT_TRUE(d.Data.empty()) << "DataSize 0: the next field follows at once";
    EXPECT_EQ(d.State, 4u);
}

TEST(BinaryRecords, ObjectGroup) {
    const Bytes bytes =
        ByteWriter().U32(1).U32(2).Str("g").Str("").Str("s").U32(3).U32(4).U32(5).U32(6).Get();
    auto g = LoadExact<CRV_ObjectGroupData>(bytes);
    EXPECT_EQ(g.AutoProcess, 3u);
    EXPECT_EQ(g.ExternalNumber, 6u);
}

TEST(BinaryRecords, Pin) {
    // Five words with ObjectID second, four strings with outExpr third, two more words, and Value
    // as the closing string.
    const Bytes bytes = ByteWriter()
                            .U32s({1, 7, 3, 4, 2})
                            .Str("n")
                            .Str("in")
                            .Str("out")
                            .Str("s")
                            .U32s({5, 6})
                            .Str("v")
                            .Get();
    auto p = LoadExact<CRV_PinData>(bytes);
    EXPECT_EQ(p.ObjectID, 7u);
    EXPECT_EQ(p.outExpr, "out");
    EXPECT_EQ(p.Value, "v");
}

TEST(BinaryRecords, SensorAndClient) {
    // Sensor and client records load from the same bytes, and LoadExact demands that all of them
    // are taken and saved back, so both classes must read five words, two strings and one word in
    // that order.
    const Bytes bytes =
        ByteWriter().U32(1).U32(2).U32(3).U32(4).U32(5).Str("n").Str("s").U32(6).Get();
    EXPECT_EQ(LoadExact<CRV_SensorData>(bytes).State, 6u);
    EXPECT_EQ(LoadExact<CRV_ClientData>(bytes).Name, "n");
}

TEST(BinaryRecords, Schedule) {
    const Bytes bytes =
        ByteWriter().U32s({1, 2, 3, 4, 5}).Str("n").Str("s").Raw(kTimeBytes).U32s({6, 7}).Get();
    auto s = LoadExact<CRV_ScheduleData>(bytes);
    EXPECT_EQ(s.Time, kTime);
    EXPECT_EQ(s.DayOfWeek, 6u);
}

TEST(BinaryRecords, Image) {
    // The fourth string, Objects, stays as the comma-separated text; the count 3 then gives the
    // three Data bytes.
    const Bytes bytes = ByteWriter()
                            .U32s({1, 2, 3, 4, 5})
                            .Str("n")
                            .Str("d")
                            .Str("s")
                            .Str("1,2")
                            .U32(3)
                            .Raw({1, 2, 3})
                            .Get();
    auto i = LoadExact<CRV_ImageData>(bytes);
    EXPECT_EQ(i.Objects, "1,2");
    EXPECT_EQ(i.Data, (Bytes{1, 2, 3}));
}

Bytes EventBytes(int16_t type, uint32_t id) {
    // Order traced from the Event test: time, ID, Type, SubType 13, four words, Info, two words
    // (2nd ObjectStateChange), six 16-bit values (6th Partition), two words (1st DeviceNumber),
    // three 16-bit values (1st SensorNumber, 3rd KeyNumber), and one counted Data byte. The 16-bit
    // and 32-bit fields alternate, so one wrong width shifts every later field.
    return ByteWriter()
        .Raw(kTimeBytes)
        .U32(id)
        .I16(type)
        .I16(13)
        .U32s({300, 7, 2, 40})
        .Str("info")
        .U32s({0x55, 0x10000})
        .I16(1)
        .I16(2)
        .I16(3)
        .I16(4)
        .I16(5)
        .I16(6)
        .U32s({0xFFFFFFFF, 9})
        .I16(-1)
        .I16(2)
        .I16(3)
        .U32(1)
        .Raw({0x77})
        .Get();
}

TEST(BinaryRecords, Event) {
    // The largest 32-bit ID must come back unchanged.
    auto e = LoadExact<CRV_EventData>(EventBytes(3, 4294967295u));
    EXPECT_EQ(e.ID, 4294967295u);
    EXPECT_EQ(e.Type, 3);
    EXPECT_EQ(e.SubType, 13);
    EXPECT_EQ(e.Info, "info");
    EXPECT_EQ(e.ObjectStateChange, 0x10000u);
    EXPECT_EQ(e.Partition, 6);
    EXPECT_EQ(e.DeviceNumber, 0xFFFFFFFFu);
    EXPECT_EQ(e.SensorNumber, -1);
    EXPECT_EQ(e.KeyNumber, 3);
    EXPECT_EQ(e.Data, (Bytes{0x77}));
}

TEST(BinaryRecords, Plain) {
    const Bytes bytes = ByteWriter()
                            .U32s({42, 1, 2, 3, 4, 5, 6, 7, 8, 9})
                            .Str("t1")
                            .Str("t2")
                            .U32s({0, 2, 10})
                            .Raw(kTimeBytes)
                            .Get();
    // This record loads and saves straight on the byte buffer rather than through
    // CRecordSerializer, so the round trip is checked here by hand.
    CRV_PlainData p;
    CByteBuffer buffer = CByteBuffer::View(bytes.data(), bytes.size());
    ASSERT_TRUE(p.Load(buffer));
    EXPECT_EQ(p.RecordKey, 42u);
    EXPECT_EQ(p.Word9, 9u);
    EXPECT_EQ(p.Text2, "t2");
    EXPECT_EQ(p.Status, 2u);
    EXPECT_EQ(p.Word10, 10u);
    CByteBuffer saved;
    ASSERT_TRUE(p.Save(saved));
    EXPECT_EQ(Bytes(saved.GetData(), saved.GetData() + saved.GetLength()), bytes);
}

TEST(BinaryRecords, DefaultsOfNewRecords) {
    CRV_EventData e;
    // New records start with set values rather than zeros: -1 for the signed event fields and all
    // bits set for DeviceNumber and Key.
    EXPECT_EQ(e.Type, -1);
    EXPECT_EQ(e.KeyNumber, -1);
    EXPECT_EQ(e.DeviceNumber, 0xFFFFFFFFu);
    EXPECT_EQ(e.ObjectID, 0u);
    CRV_ObjectData o;
    EXPECT_EQ(o.Key, 0xFFFFFFFFu);
    // Bytes 5 and 6 of the time, read as a little-endian 16-bit number, must be at least 2024, so
    // a new record's time is filled in rather than left zero.
    EXPECT_GE(o.CaptureDateTime[5] | o.CaptureDateTime[6] << 8, 2024);
    CRV_PlainData p;
    EXPECT_EQ(p.Word5, 0xFFFFFFFFu);
    EXPECT_EQ(p.Word9, 5u);
}

TEST(BinaryRecords, LengthsBeyondTheBytesFailWithoutAllocating) {
    // A Name whose count claims more bytes than remain: the load fails and the position stays
    // at the string.
    const Bytes shortName =
        ByteWriter().U32s({7, 2, 15, 16, 300, 1, 4, 5, 60, 61, 100}).Text("ab").Get();
    CByteBuffer buffer = CByteBuffer::View(shortName.data(), shortName.size());
    CRV_ObjectData object;
    CRecordSerializer reader(buffer);
    EXPECT_FALSE(object.Load(reader));
    // 40 is the ten four-byte words before Name, so a failed string read leaves the buffer where
    // that field began.
    EXPECT_EQ(buffer.GetPosition(), 40u);

    // A DataSize of nearly 4 GiB over a few bytes fails at once.
    const Bytes hugeData = ByteWriter()
                               .U32s({5, 12, 3, 1})
                               .Str("")
                               .Str("")
                               .Str("")
                               .Str("")
                               .Str("")
                               .U32(0xFFFFFFF0)
                               .Raw({1, 2, 3})
                               .Get();
    CByteBuffer dataBuffer = CByteBuffer::View(hugeData.data(), hugeData.size());
    CRV_DeviceData device;
    CRecordSerializer dataReader(dataBuffer);
    // The count 0xFFFFFFF0 faces only three remaining bytes, so Load has to reject it against what
    // is left.
    EXPECT_FALSE(device.Load(dataReader));
}

TEST(BinaryRecords, ListsEndAtTheFirstIncompleteRecord) {
    const Bytes sensor =
        ByteWriter().U32(1).U32(2).U32(3).U32(4).U32(5).Str("n").Str("s").U32(6).Get();
    Bytes body =
        ByteWriter().Raw(sensor).Raw(sensor).Raw(Bytes(sensor.begin(), sensor.end() - 1)).Get();
    CByteBuffer buffer = CByteBuffer::View(body.data(), body.size());
    // Loading stops at the cut record and keeps the two complete ones instead of failing the whole
    // list.
    EXPECT_EQ(LoadRecords<CRV_SensorData>(buffer).size(), 2u);
    buffer.Rewind();
    // Rewind is needed because the first call moved the position; the second argument caps the
    // number of records at one.
    EXPECT_EQ(LoadRecords<CRV_SensorData>(buffer, 1).size(), 1u);
}

TEST(BinaryRecords, CopyFromCopiesWithinOneClassOnly) {
    CRV_ObjectData a;
    a.ID = 9;
    a.Name = "x";
    a.Data = {1, 2};
    CRV_ObjectData b;
    // CopyFrom copies the plain fields and the Data vector between two objects of one class.
    ASSERT_TRUE(b.CopyFrom(a));
    EXPECT_EQ(b.ID, 9u);
    EXPECT_EQ(b.Name, "x");
    EXPECT_EQ(b.Data, a.Data);
    CRV_DeviceData d;
    EXPECT_FALSE(d.CopyFrom(a));
}

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"windows-1251\" ?>\r\n";

TEST(XmlRecords, OneDevice) {
    CRV_DeviceData d;
    d.ID = 5;
    d.Number = 12;
    d.Type = 3;
    d.Name = Cp1251("Прибор <1>");
    d.Settings = "x&y";
    d.Data = {0x0A, 0x1B, 0xFF};
    d.State = 0xFFFFFFFF;
    d.CaptureDateTime = kTime;
    // Expected form: a list element named after the kind plus "list", one element per record, and
    // one var per field in the same order as the binary layout, indented by tabs. Text is escaped
    // (< > &), Name's bytes stay in their single-byte form, DataSize precedes Data in uppercase
    // hex, State 0xFFFFFFFF prints as -1, and the time prints as sixteen hex digits.
    const std::string expected =
        kDeclaration +
        "<devicelist>\r\n"
        "\t<device>\r\n"
        "\t\t<var name=\"ID\">5</var>\r\n"
        "\t\t<var name=\"Number\">12</var>\r\n"
        "\t\t<var name=\"Type\">3</var>\r\n"
        "\t\t<var name=\"Flags\">0</var>\r\n"
        "\t\t<var name=\"Name\">\xCF\xF0\xE8\xE1\xEE\xF0 &lt;1&gt;</var>\r\n"
        "\t\t<var name=\"Descr\"></var>\r\n"
        "\t\t<var name=\"Password\"></var>\r\n"
        "\t\t<var name=\"Settings\">x&amp;y</var>\r\n"
        "\t\t<var name=\"Info\"></var>\r\n"
        "\t\t<var name=\"DataSize\">3</var>\r\n"
        "\t\t<var name=\"Data\">0A1BFF</var>\r\n"
        "\t\t<var name=\"State\">-1</var>\r\n"
        "\t\t<var name=\"CaptureDateTime\">001E0C0F06E80700</var>\r\n"
        "\t</device>\r\n"
        "</devicelist>\r\n";
    EXPECT_EQ(RenderRecord(d), expected);
}

TEST(XmlRecords, EmptyList) {
    EXPECT_EQ(RenderRecordList("object", {}), kDeclaration + "<objectlist />\r\n");
}

TEST(XmlRecords, LibraryInfo) {
    char buffer[512];
    // GetInfo returns 0 on success and 1 otherwise.
    ASSERT_EQ(CRvcLibrary::GetInfo(buffer, sizeof(buffer)), 0);
    EXPECT_EQ(std::string(buffer), kDeclaration +
                                       "<infolist>\r\n\t<info>\r\n"
                                       "\t\t<var name=\"Name\">RV.Server.Client</var>\r\n"
                                       "\t\t<var name=\"Description\">" +
                                       Cp1251("Клиент сервера ПЦН") +
                                       "</var>\r\n"
                                       "\t\t<var name=\"Version\">4.6</var>\r\n"
                                       "\t</info>\r\n</infolist>\r\n");
    const int32_t fits = static_cast<int32_t>(std::string(buffer).size() + 1);
    EXPECT_EQ(CRvcLibrary::GetInfo(buffer, fits), 0);
    // The buffer must also hold the terminating zero: one byte short gives 1 rather than a cut
    // document.
    EXPECT_EQ(CRvcLibrary::GetInfo(buffer, fits - 1), 1) << "no cut XML";
    EXPECT_EQ(CRvcLibrary::GetInfo(nullptr, 100), 1);
    EXPECT_EQ(CRvcLibrary::GetInfo(buffer, 0), 1);
}

// The text of one var in a rendered record.
std::string VarLine(const std::string& xml, const std::string& name) {
    // The quote before the name keeps "ID" from matching a var such as "ObjectID".
    const std::string open = "<var name=\"" + name + "\">";
    size_t at = xml.find(open);
    if (at == std::string::npos)
        return "(missing)";
    size_t end = xml.find("</var>", at);
    return xml.substr(at + open.size(), end - at - open.size());
}

TEST(XmlRecords, NumbersAsSignedExceptTheEventId) {
    CRV_EventData e;
    e.ID = 4294967295u;
    const std::string event = RenderRecord(e);
    // Event IDs print as unsigned; Type and DeviceNumber keep their defaults and print signed, so
    // as -1.
    EXPECT_EQ(VarLine(event, "ID"), "4294967295");
    EXPECT_EQ(VarLine(event, "Type"), "-1");
    EXPECT_EQ(VarLine(event, "DeviceNumber"), "-1");
    CRV_ObjectData o;
    o.ID = 4294967295u;
    // An object ID with all bits set prints as -1, unlike the event ID above.
    EXPECT_EQ(VarLine(RenderRecord(o), "ID"), "-1");
}

TEST(XmlRecords, ReadsBackWhatItWrites) {
    TiXmlDocument document;
    // The input shows what reading accepts: -1 for an unsigned field, a leading plus sign,
    // lowercase hex, and a time text of only two bytes; Type has no var at all.
    document.Parse(
        "<?xml version=\"1.0\" encoding=\"windows-1251\" ?><devicelist><device>"
        "<var name=\"ID\">-1</var><var name=\"Number\">+17</var>"
        "<var name=\"Name\">\xCF</var><var name=\"DataSize\">3</var>"
        "<var name=\"Data\">0a1bff</var>"
        "<var name=\"CaptureDateTime\">0102</var></device></devicelist>");
    TiXmlElement* element = document.RootElement()->FirstChildElement("device");
    CRV_DeviceData d;
    // Preset so that the time bytes left untouched by the short hex text can be seen.
    d.CaptureDateTime = kTime;
    CRecordSerializer reader(*element);
    ASSERT_TRUE(d.Load(reader));
    EXPECT_EQ(d.ID, 0xFFFFFFFFu);
    EXPECT_EQ(d.Number, 17u);
    EXPECT_EQ(d.Type, 0u) << "a missing var gives 0";
    EXPECT_EQ(d.Name, "\xCF");
    EXPECT_EQ(d.Data, (Bytes{0x0A, 0x1B, 0xFF}));
    EXPECT_EQ(d.CaptureDateTime[0], 1);
    EXPECT_EQ(d.CaptureDateTime[1], 2);
    EXPECT_EQ(d.CaptureDateTime[2], kTime[2]) << "a shorter hex text fills the leading bytes";
}

TEST(XmlRecords, BadHexFails) {
    // Nine bytes for an eight-byte field, a non-hex digit, and an odd-length text that ends in a
    // non-hex digit.
    for (const char* hex : {"0102030405060708FF", "01G2", "0102G"}) {
        TiXmlElement element("schedule");
        TiXmlElement var("var");
        var.SetAttribute("name", "Time");
        var.InsertEndChild(TiXmlText(hex));
        element.InsertEndChild(var);
        CRV_ScheduleData s;
        CRecordSerializer reader(element);
        EXPECT_FALSE(s.Load(reader)) << hex;
    }
}

TEST(XmlRecords, DocumentsWithoutTheDeclarationHoldUtf8) {
    TiXmlDocument document;
    document.Parse("<pinlist><pin /></pinlist>");
    TiXmlElement* pin = document.RootElement()->FirstChildElement("pin");
    CRV_PinData p;
    p.Name = Cp1251("Вход");
    CRecordSerializer writer(*pin);
    // Without the windows-1251 declaration the document is taken as UTF-8, so Save converts Name
    // from single-byte text and Load converts it back.
    ASSERT_TRUE(p.Save(writer));
    const TiXmlElement* name = pin->FirstChildElement("var");
    while (name != nullptr && std::string(name->Attribute("name")) != "Name") {
        name = name->NextSiblingElement("var");
    }
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->GetText(), "Вход");
    CRV_PinData back;
    CRecordSerializer reader(*pin);
    ASSERT_TRUE(back.Load(reader));
    EXPECT_EQ(back.Name, Cp1251("Вход"));
    // Writing again replaces the text of the existing var.
    p.Name = "B";
    ASSERT_TRUE(p.Save(writer));
    ASSERT_TRUE(back.Load(reader));
    EXPECT_EQ(back.Name, "B");
}

std::unique_ptr<CRV_SensorData> Sensor(uint32_t id, uint32_t state, uint32_t number) {
    auto s = std::make_unique<CRV_SensorData>();
    s->ID = id;
    s->State = state;
    s->Number = number;
    return s;
}

TEST(SensorOrder, AlarmStatesFirstThenNumberLaterFirst) {
    std::vector<std::unique_ptr<CRV_SensorData>> received;
    received.push_back(Sensor(1, 3, 1));
    received.push_back(Sensor(2, 3, 1));
    received.push_back(Sensor(3, 10, 9));
    received.push_back(Sensor(4, 0, 0));
    received.push_back(Sensor(5, 17, 2));
    auto ordered = OrderSensors(std::move(received));
    std::vector<uint32_t> ids;
    for (auto& s : ordered)
        ids.push_back(s->ID);
    // Sensors 5 and 3 (states 17 and 10) lead, then 4, 2 and 1 (states 0 and 3); 2 and 1 share
    // state and number, so only the order of receipt separates them, and the later one comes
    // first.
    EXPECT_EQ(ids, (std::vector<uint32_t>{5, 3, 4, 2, 1}));
}

}  // namespace
