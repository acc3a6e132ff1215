/*
 * Tests the module devices through the fixture's host, whose Answer sets the bytes a host code
 * returns and CallsOf lists the calls a device made with their input. The tests cover the
 * converter's address list read and written through Query, how the bus filters and stores indexed
 * outputs, how each LAN command block maps to its own bit of parameter 257, and which command
 * codes each module type builds.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DeviceFixture.h"
#include "panel/devices/ModuleDevices.h"

namespace {

// Copies one zeroed ControlOutputRecord byte for byte into a vector, the form in which the host
// answers; name must fit record.name with its terminator.
std::vector<uint8_t> OutputRecord(uint8_t address, uint8_t output, int32_t objectId,
                                  const char* name) {
    ControlOutputRecord record{};
    record.ownerAddress = address;
    record.outputNumber = output;
    record.ownerObjectId = objectId;
    std::strcpy(record.name, name);
    const auto* raw = reinterpret_cast<const uint8_t*>(&record);
    return {raw, raw + sizeof record};
}

// Joins the parts in the order given, so the first part is the first record the device reads.
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(ConverterQueries, PartitionNumbers) {
    CDeviceFixture<CDevice_EXT_Rirovid> converter("EXT.RIROVID");
    converter->SetParameterText(257, "250,3,16");
    QueryCall tooSmall(kPluginQueryAddressList, 8);
    EXPECT_FALSE(converter->Query(tooSmall.query));
    // Three ints of four bytes need 12 bytes: an 8-byte buffer fails, and a 12-byte one is filled
    // exactly.
    QueryCall call(kPluginQueryAddressList, 12);
    ASSERT_TRUE(converter->Query(call.query));
    EXPECT_EQ(call.query.outputLength, 12u);
    EXPECT_EQ(call.output, IntBytes({250, 3, 16}));

    std::vector<int32_t> numbers = {5, 250};
    PluginQuery set{};
    set.kind = kPluginQuerySetAddressList;
    set.input = numbers.data();
    set.inputSize = 7;  // the incomplete second number is not read
    ASSERT_TRUE(converter->Query(set));
    EXPECT_EQ(converter->GetParameterText(257), "5");
    // Eight bytes hold two whole ints, so both numbers are stored, joined by a comma.
    set.inputSize = 8;
    ASSERT_TRUE(converter->Query(set));
    EXPECT_EQ(converter->GetParameterText(257), "5,250");
    set.input = nullptr;
    EXPECT_FALSE(converter->Query(set));
    // Setting the list through Query sends no parameter-changed call to the host.
    EXPECT_TRUE(converter.Host().CallsOf(kHostCodeParameterChanged).empty());
    std::string address;
    EXPECT_TRUE(converter->GetConfigValue("LogicalAddress", address));
    EXPECT_EQ(address, "129");
}

TEST(ConverterQueries, OutputsMarkedForRemoteControl) {
    CDeviceFixture<CDevice_EXT_Rirovid> converter("EXT.RIROVID");
    converter->SetParameterText(516, "1;");
    // With "1;" in parameter 516, one 40-byte record comes back, with 3 in byte 2 and the name
    // starting at byte 8.
    QueryCall call(kPluginQueryOutputRecords, 40);
    ASSERT_TRUE(converter->Query(call.query));
    EXPECT_EQ(call.query.outputLength, 40u);
    EXPECT_EQ(call.output[2], 3);
    EXPECT_STREQ(reinterpret_cast<const char*>(&call.output[8]), "СО");

    // The same class under the type id "EXT.VR.01" returns an empty address list and has no
    // logical address.
    CDeviceFixture<CDevice_EXT_Rirovid> module("EXT.VR.01");
    QueryCall other(kPluginQueryAddressList, 4096);
    EXPECT_TRUE(module->Query(other.query));  // the module answers like the base
    EXPECT_EQ(other.query.outputLength, 0u);
    std::string address;
    EXPECT_FALSE(module->GetConfigValue("LogicalAddress", address));
}

TEST(BusQueries, IndexedOutputs) {
    CDeviceFixture<CDevice_BUS_Control> bus("BUS.CONTROL");
    bus->SetParameterText(257, "3,1,7;3,2,0");
    // The host reports three outputs, but parameter 257 gives index 7 only to address 3 output 1;
    // output 3,2 has index 0 and output 4,1 has none.
    bus.Host().Answer(kHostCodeOutputRecords,
                      Concat({OutputRecord(3, 1, 20, "R"), OutputRecord(3, 2, 20, "D"),
                              OutputRecord(4, 1, 21, "Р2")}));
    QueryCall tooSmall(kPluginQueryRecords, 119);  // all three reported must fit
    EXPECT_FALSE(bus->Query(tooSmall.query));
    QueryCall call(kPluginQueryRecords, 120);
    ASSERT_TRUE(bus->Query(call.query));
    // Only that one output is written: index 7, address 3 and output 1 in bytes 0 to 2, owner
    // object 20 at byte 4 and its name at byte 8.
    ASSERT_EQ(call.query.outputLength, 40u);
    EXPECT_EQ(std::vector<uint8_t>(call.output.begin(), call.output.begin() + 3),
              (std::vector<uint8_t>{0x07, 0x03, 0x01}));
    EXPECT_EQ(call.output[4], 20);
    EXPECT_STREQ(reinterpret_cast<const char*>(&call.output[8]), "R");
}

TEST(BusQueries, WithoutAnAnswerTheListIsEmpty) {
    CDeviceFixture<CDevice_BUS_Control> bus("BUS.CONTROL");
    bus->SetParameterText(257, "3,1,7");
    QueryCall call(kPluginQueryRecords, 4096);
    // With no host answer the query still succeeds and writes nothing, while a size of -1 is
    // refused.
    EXPECT_TRUE(bus->Query(call.query));
    EXPECT_EQ(call.query.outputLength, 0u);
    QueryCall none(kPluginQueryRecords, -1);
    EXPECT_FALSE(bus->Query(none.query));
}

TEST(BusIndexes, SettingAndClearingNotifiesTheProgram) {
    CDeviceFixture<CDevice_BUS_Control> bus("BUS.CONTROL");
    bus->SetParameterText(257, "3,1,7;3,2,0");
    // An output that is not yet in the list gets its triple appended.
    EXPECT_TRUE(bus->SetOutputIndex(4, 1, 5));
    EXPECT_EQ(bus->GetParameterText(257), "3,1,7;3,2,0;4,1,5");
    EXPECT_TRUE(bus->IsIndexUsed(5));
    // Clearing stores index 0 in the entry rather than removing it, and leaves the other entries
    // alone.
    EXPECT_TRUE(bus->SetOutputIndex(4, 1, 0));
    EXPECT_EQ(bus->GetParameterText(257), "3,1,7;3,2,0;4,1,0");
    EXPECT_EQ(bus->GetOutputIndex(3, 1), 7);
    auto notes = bus.Host().CallsOf(kHostCodeParameterChanged);
    // Each SetOutputIndex call sends one parameter-changed call; the first carries the ints 12 and
    // -1.
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].input, IntBytes({12, -1}));
}

TEST(BusIndexes, DeviceNameFromItsRecord) {
    CDeviceFixture<CDevice_BUS_Control> bus("BUS.CONTROL");
    DeviceRecord record{};
    std::strcpy(record.typeId, "PKP.Irvak.R6");
    const auto* raw = reinterpret_cast<const uint8_t*>(&record);
    bus.Host().Answer(kHostCodeDeviceRecord, std::vector<uint8_t>(raw, raw + sizeof record));
    DeviceRecord got{};
    // The host is asked with the object id 20 as input, and its record is copied into got.
    ASSERT_TRUE(bus->QueryDeviceName(20, got));
    EXPECT_STREQ(got.typeId, "PKP.Irvak.R6");
    EXPECT_EQ(bus.Host().CallsOf(kHostCodeDeviceRecord)[0].input, IntBytes({20}));

    // An answer cut to 211 bytes makes the query fail.
    bus.Host().Answer(kHostCodeDeviceRecord, std::vector<uint8_t>(raw, raw + 211));
    EXPECT_FALSE(bus->QueryDeviceName(20, got));
}

TEST(LanModule, ItsOwnChannelBits) {
    CDeviceFixture<CDevice_EXT_Ethernet> lan("EXT.LN.01");
    lan->SetParameterText(257, "2");  // "Линия ГТС" checked
    std::vector<uint8_t> buffer(8192);
    uint32_t length = 0;
    // Parameter 257 is "2", so command 155 carries bit 1 as byte 1 = 1 in 128 bytes, and command
    // 153 carries bit 0 as byte 1 = 0 in 192 bytes.
    ASSERT_TRUE(lan->BuildCommand(155, buffer, length));
    EXPECT_EQ(length, 128u);
    EXPECT_EQ(buffer[1], 1);
    ASSERT_TRUE(lan->BuildCommand(153, buffer, length));
    EXPECT_EQ(length, 192u);
    EXPECT_EQ(buffer[1], 0);

    // Read back, each block sets or clears its bit and names its write command.
    std::vector<uint8_t> answer(192, 0);
    answer[1] = 1;
    // Answer 154 with byte 1 set sets bit 0, so 2 becomes 3; answer 156 with byte 1 clear clears
    // bit 1, so 3 becomes 1.
    ASSERT_TRUE(lan->AcceptAnswer(154, answer, length));
    EXPECT_EQ(lan->GetParameterText(257), "3");
    answer.assign(128, 0);
    ASSERT_TRUE(lan->AcceptAnswer(156, answer, length));
    EXPECT_EQ(lan->GetParameterText(257), "1");
    auto notes = lan.Host().CallsOf(kHostCodeParameterChanged);
    ASSERT_EQ(notes.size(), 2u);
    // The notification for each answer names the write command of its block: 153 for 154 and 155
    // for 156.
    EXPECT_EQ(notes[0].input, IntBytes({12, 153}));
    EXPECT_EQ(notes[1].input, IntBytes({12, 155}));
    EXPECT_EQ(lan->ListCommandCodes(0), "153,154,155,156,");
}

TEST(ModuleCommands, CodesAndTables) {
    CDeviceFixture<CDevice_EXT_Ethernet> ethernet("EXT.ETHERNET");
    std::vector<uint8_t> buffer(8192);
    uint32_t length = 0;
    // EXT.ETHERNET builds command 53 in 32 bytes and lists 53 and 54.
    EXPECT_TRUE(ethernet->BuildCommand(53, buffer, length));
    EXPECT_EQ(length, 32u);
    EXPECT_EQ(ethernet->ListCommandCodes(0), "53,54,");

    CDeviceFixture<CDevice_EXT_PX> px("EXT.PX");
    // EXT.PX builds 40 bytes for 23, refuses 53, and lists only 24 for argument 1.
    EXPECT_TRUE(px->BuildCommand(23, buffer, length));
    EXPECT_EQ(length, 40u);
    EXPECT_FALSE(px->BuildCommand(53, buffer, length));
    EXPECT_EQ(px->ListCommandCodes(1), "24,");

    CDeviceFixture<CDevice_EXT_Altonica> altonica("EXT.KA.01");
    // EXT.KA.01 builds no command and has no parameters.
    EXPECT_FALSE(altonica->BuildCommand(23, buffer, length));
    EXPECT_EQ(altonica->ListCommandCodes(0), "");
    EXPECT_TRUE(altonica->GetParameters().empty());

    CDeviceFixture<CDevice_EXT_Rirovid> converter("EXT.RIROVID");
    // Command 157 belongs only to the type id "EXT.VR.01": the converter refuses it, while the
    // module builds it in 1024 bytes.
    EXPECT_FALSE(converter->BuildCommand(157, buffer, length));
    EXPECT_EQ(converter->ListCommandCodes(0), "");
    CDeviceFixture<CDevice_EXT_Rirovid> module("EXT.VR.01");
    EXPECT_TRUE(module->BuildCommand(157, buffer, length));
    EXPECT_EQ(length, 1024u);
    EXPECT_EQ(module->ListCommandCodes(0), "157,158,");
}

}  // namespace
