/*
 * Tests the partition devices through the fixture's host, whose Answer and Refuse set what a host
 * code returns and CallsOf records the calls. Command 139 is read back to check two fields. Byte
 * 19 is the extension type, chosen from the first module record of a known model. Bytes 11 to 14
 * are the service code: the configured default reaches a new object, while a value imported with
 * the parameters outlives later settings. Table tests then check which codes each type id builds,
 * their sizes, and its command and name lists.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DeviceFixture.h"
#include "panel/devices/PartitionDevices.h"

namespace {

using Partition = CDeviceFixture<CPartitionDevice>;

// Builds one DeviceRecord per model number, with the same type id and flags each time, laid end to
// end as the host answers.
std::vector<uint8_t> ModuleRecords(const std::vector<uint32_t>& models) {
    std::vector<uint8_t> bytes;
    for (uint32_t model : models) {
        DeviceRecord record{};
        std::strcpy(record.typeId, "EXT.SOMETHING");
        record.modelNumber = model;
        record.typeFlags = 0x40000;
        const auto* raw = reinterpret_cast<const uint8_t*>(&record);
        bytes.insert(bytes.end(), raw, raw + sizeof record);
    }
    return bytes;
}

// Builds command 139 into 32 bytes and returns byte 19, the extension type the tests check.
uint8_t ExtensionByte(Partition& partition) {
    std::vector<uint8_t> buffer(32);
    uint32_t length = 0;
    EXPECT_TRUE(partition->BuildCommand(139, buffer, length));
    EXPECT_EQ(length, 32u);
    return buffer[19];
}

TEST(PartitionExtension, FirstModuleOfAKnownModelCounts) {
    struct Case {
        std::vector<uint32_t> models;
        uint8_t type;
    } cases[] = {
        {{1002, 1001}, 2}, {{0x1E, 1001}, 3}, {{1000}, 1}, {{0x1D, 0x16}, 0}, {{}, 0},
    };
    // Records are scanned in order and the first known model decides: 1002 gives 2 before 1001 is
    // reached, 0x1E gives 3 and 1000 gives 1, while no known model or no record gives 0.
    for (const Case& c : cases) {
        Partition partition("PAR.Irvak.R6.03");
        partition.Host().Answer(kHostCodeModuleRecords, ModuleRecords(c.models));
        EXPECT_EQ(ExtensionByte(partition), c.type);
        auto asks = partition.Host().CallsOf(kHostCodeModuleRecords);
        ASSERT_EQ(asks.size(), 1u);
        // Each case asks for the module records once, with the int 12 as input.
        EXPECT_EQ(asks[0].input, IntBytes({12}));
    }
}

TEST(PartitionExtension, PartialRecordsAndRefusals) {
    Partition partition("PAR.Irvak.R3.03");
    std::vector<uint8_t> answer = ModuleRecords({0x1E, 1000});
    answer.resize(answer.size() - 1);  // the second record is cut short
    partition.Host().Answer(kHostCodeModuleRecords, answer);
    // The first record, 0x1E, is whole, yet the cut answer yields 0 rather than 3.
    EXPECT_EQ(ExtensionByte(partition), 0);

    // A refused request also yields 0.
    partition.Host().Refuse(kHostCodeModuleRecords);
    EXPECT_EQ(ExtensionByte(partition), 0);

    // "PAR.Irvak.W6.01" always announces 1 and asks nothing.
    Partition w6("PAR.Irvak.W6.01");
    w6.Host().Answer(kHostCodeModuleRecords, ModuleRecords({1002}));
    EXPECT_EQ(ExtensionByte(w6), 1);
    EXPECT_TRUE(w6.Host().CallsOf(kHostCodeModuleRecords).empty());
}

std::vector<uint8_t> ServiceCodeBytes(Partition& partition) {
    std::vector<uint8_t> buffer(32);
    uint32_t length = 0;
    EXPECT_TRUE(partition->BuildCommand(139, buffer, length));
    // Bytes 11 to 14 of command 139 hold the service code as four ASCII digits.
    return std::vector<uint8_t>(buffer.begin() + 11, buffer.begin() + 15);
}

TEST(PartitionServiceCode, NewObjectTakesTheConfiguredDefault) {
    Partition partition("PAR.Irvak.R6.03");
    // Before any setting, the code is 4073.
    EXPECT_EQ(ServiceCodeBytes(partition), (std::vector<uint8_t>{'4', '0', '7', '3'}));
    partition->ImportConfig("ID=12\r\nDefaultServiceCode=1234\r\n");
    EXPECT_EQ(partition->GetParameterText(266), "1234");
    EXPECT_EQ(ServiceCodeBytes(partition), (std::vector<uint8_t>{'1', '2', '3', '4'}));
    // A stored object gets its own value after the setting.
    partition->ImportParameters("266=9876\r\n");
    EXPECT_EQ(ServiceCodeBytes(partition), (std::vector<uint8_t>{'9', '8', '7', '6'}));
    // A later setting leaves the stored 9876 alone.
    partition->ImportConfig("DefaultServiceCode=5555\r\n");
    EXPECT_EQ(partition->GetParameterText(266), "9876");
}

TEST(PartitionServiceCode, OnlyGenerationTwoHasOne) {
    Partition partition("PAR.Irvak.R6");
    partition->ImportConfig("DefaultServiceCode=1234\r\n");
    // Plain "PAR.Irvak.R6" has no parameter 266, so the setting is ignored.
    EXPECT_EQ(partition->FindParameter(266), nullptr);
    EXPECT_EQ(partition->GetParameterText(265), "0");
}

TEST(PartitionCommands, CodesAnsweredByFamily) {
    struct Case {
        const char* typeId;
        int32_t code;
        uint32_t size;  // 0: refused
    } cases[] = {
        {"PAR.Irvak.R6.03", 129, 280}, {"PAR.Irvak.R6.03", 139, 32}, {"PAR.Irvak.R6.03", 5, 0},
        {"PAR.Irvak.R6", 5, 128},      {"PAR.Irvak.R6", 11, 8},      {"PAR.Irvak.R6", 139, 0},
        {"PAR.DRV.05.02", 11, 8},      {"PAR.Irvak.L3", 5, 128},     {"PAR.Irvak.L3", 11, 8},
        {"PAR.Irvak.L3.02", 129, 128}, {"PAR.Irvak.L3.02", 139, 32}, {"PAR.LMR.01", 87, 33},
        {"PAR.LMR.01", 5, 128},        {"PAR.LMR.01", 11, 8},        {"PAR.PV.01", 11, 0},
    };
    for (const Case& c : cases) {
        Partition partition(c.typeId);
        std::vector<uint8_t> buffer(8192);
        uint32_t length = 0;
        // A refused code leaves length at 0, and an answered one sets it to the listed size.
        EXPECT_EQ(partition->BuildCommand(c.code, buffer, length), c.size != 0)
            << c.typeId << " " << c.code;
        EXPECT_EQ(length, c.size) << c.typeId << " " << c.code;
    }
}

TEST(PartitionCommands, AKeyThatIsNotHexadecimalGoesOutEmptyAndTheOthersAreSent) {
    Partition partition("PAR.Irvak.N3");
    // Each key entry takes 8 bytes: "0102030405060708" is written lowest byte first, "12X4" is no
    // hex number and becomes 8 zero bytes, and "1234" ends its entry with 0x34 0x12 after six zero
    // bytes.
    partition->SetParameterText(513, "0102030405060708;Иванов");
    partition->SetParameterText(514, "12X4;Петров");
    partition->SetParameterText(515, "1234;Сидоров");
    // The 0xCC fill shows that the bad key's entry was written as zeros, not skipped.
    std::vector<uint8_t> buffer(8192, 0xCC);
    uint32_t length = 0;
    ASSERT_TRUE(partition->BuildCommand(5, buffer, length));
    EXPECT_EQ(length, 128u);
    const std::vector<uint8_t> entries(buffer.begin(), buffer.begin() + 24);
    EXPECT_EQ(entries, (std::vector<uint8_t>{0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  //
                                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
                                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x34, 0x12}));
    // The bad key does not set the last error.
    EXPECT_EQ(partition->GetLastError(), 0);
}

TEST(PartitionTables, CommandAndNameTables) {
    struct Case {
        const char* typeId;
        const char* commands;
        const char* names;
    } cases[] = {
        {"PAR.Irvak.R6.03", "129,130,139,140,", "PKP.DRV.05.01\r\nPKP.DRV.05.02\r\nPKP.TOLB"},
        {"PAR.Irvak.W6.01", "129,130,139,140,", "PKP.DRV.05.01\r\nPKP.DRV.05.02\r\nPKP.TOLB"},
        {"PAR.Irvak.R3.03", "129,130,139,140,", ""},
        {"PAR.Irvak.R6CDMA", "5,6,11,12,",
         "PKP.DRV.05.01\r\nPKP.DRV.05.02\r\nPKP.TOLB\r\nPKP.TOLB.V"},
        {"PAR.Irvak.R3.02", "5,6,11,12,", ""},
        {"PAR.DRV.05.02", "5,6,11,12,", "PKP.DRV.05.01\r\nPKP.DRV.05.02"},
        {"PAR.Irvak.L3", "11,12,", ""},
        {"PAR.Irvak.L3.02", "139,140,", ""},
        {"PAR.LMR.01", "87,88,", ""},
        {"PAR.PV.02", "", ""},
    };
    for (const Case& c : cases) {
        Partition partition(c.typeId);
        // Both lists must match the table exactly: codes each end with a comma, names are split by
        // CR LF with none after the last, and an empty list is "".
        EXPECT_EQ(partition->ListCommandCodes(0), c.commands) << c.typeId;
        EXPECT_EQ(partition->ListNames(), c.names) << c.typeId;
    }
}

}  // namespace
