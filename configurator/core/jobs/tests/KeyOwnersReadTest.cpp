// "Прочитать базу" with the delivered plug-ins over Channel.NET against the simulator: the owners
// of the partitions' keys, which only devices.xml holds, stay with their keys when the device
// holds the keys elsewhere, other keys or none, and a key typed with a mistake lends its owner
// to no key of the device.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "JobTestSupport.h"
#include "base/CodeTables.h"

namespace {

constexpr int kFirstKeyEntry = 513;

// A partition behind its master panel (at the address of its number), with the key entries the
// program holds before the read, the key base the device holds and the entries stored after it.
struct PartitionKeys {
    int32_t number;
    std::map<int, std::string> before;  // slot (from 1) -> stored value
    int readCode;                       // of the key base
    std::vector<uint8_t> device;        // the key base the device answers
    std::map<int, std::string> after;   // slot -> stored value; any other slot ";"
};

// A transmitter of a family of the delivered plug-ins with its partitions.
struct TransmitterKeys {
    const char* name;
    const char* transmitterType;
    const char* partitionType;
    int model;  // of the transmitter and its panels
    int slots;  // of each key base
    std::vector<PartitionKeys> partitions;
    // Blocks the device answers beside the key bases: (address, read code) -> bytes.
    std::map<std::pair<int, int>, std::vector<uint8_t>> blocks;
};

// A key base of hand-written entries (each the key's bytes in reverse), the other slots empty.
std::vector<uint8_t> KeyBase(bool framed, const std::map<int, std::vector<uint8_t>>& entries) {
    std::vector<uint8_t> block(framed ? 280 : 128, 0);
    if (framed) {
        block[0] = 0xAA;
    }
    for (const auto& [slot, entry] : entries) {
        std::copy(entry.begin(), entry.end(),
                  block.begin() + (framed ? 8 : 0) + 8 * static_cast<long>(slot - 1));
    }
    return block;
}

// The demo's keys and keypad passwords, as the device holds them.
const std::vector<uint8_t> kSokolova = {0x01, 0x52, 0x3E, 0x7C, 0x1A, 0x00, 0x00, 0xC1};
const std::vector<uint8_t> kMorozov = {0x01, 0xB9, 0x40, 0x7C, 0x1A, 0x00, 0x00, 0xDF};
const std::vector<uint8_t> kLebedev = {0x01, 0xD4, 0xC6, 0xF2, 0x17, 0x00, 0x00, 0xDD};
const std::vector<uint8_t> kCleaning = {0x01, 0xE0, 0x81, 0x3B, 0x09, 0x00, 0x00, 0x40};
const std::vector<uint8_t> kGuards = {0x01, 0xA3, 0x41, 0x7C, 0x1A, 0x00, 0x00, 0x86};
// Keys the program does not know.
const std::vector<uint8_t> kUnknown = {0x01, 0xA1, 0xB2, 0xC3, 0x00, 0x00, 0x00, 0x2B};
const std::vector<uint8_t> kEnrolled = {0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x75};
const std::vector<uint8_t> kPassword2468 = {0x01, 0x68, 0x24, 0x00, 0x00, 0x00, 0x00, 0xB8};
const std::vector<uint8_t> kPassword13579 = {0x01, 0x79, 0x35, 0x01, 0x00, 0x00, 0x00, 0xEA};
const std::vector<uint8_t> kPassword850412 = {0x01, 0x12, 0x04, 0x85, 0x00, 0x00, 0x00, 0x4F};
const std::vector<uint8_t> kPassword7710 = {0x01, 0x10, 0x77, 0x00, 0x00, 0x00, 0x00, 0x5A};
const std::vector<uint8_t> kPassword777 = {0x01, 0x77, 0x07, 0x00, 0x00, 0x00, 0x00, 0x71};

const TransmitterKeys kTransmitters[] = {
    {"Generation2KeysAndKeypadPasswords",
     "SPI.Irvak.R6.03",
     "PAR.Irvak.R6.03",
     0x33,
     32,
     {
         {1,
          {{1, "C100001A7C3E5201;Соколова А. В."},
           {2, "DF00001A7C40B901;Морозов Д. С."},
           {3, "DD000017F2C6D401;Лебедев К. Н."},
           {4, ";Уборка"},
           {5, "8600001A7C41A301;Охрана"},
           {6, ";Дежурный"},
           {7, "400000093b81e001;Склад"}},
          130,
          KeyBase(true, {{1, kMorozov},     // moved in from slot 2, which the device left empty
                         {3, kUnknown},     // replaced by a key the program did not know
                         {4, kEnrolled},    // enrolled at the panel for the owner typed
                         {7, kSokolova},    // moved in from slot 1
                         {8, kCleaning},    // moved on from slot 7, which typed it in lower case
                         {32, kLebedev}}),  // moved on from slot 3; slot 5 removed
          {{1, "DF00001A7C40B901;Морозов Д. С."},
           {3, "2B000000C3B2A101;"},
           {4, "7566554433221101;Уборка"},
           {6, ";Дежурный"},
           {7, "C100001A7C3E5201;Соколова А. В."},
           {8, "400000093B81E001;Склад"},
           {32, "DD000017F2C6D401;Лебедев К. Н."}}},
         {2,
          {{1, "B800000000246801;Директор"},
           {2, "EA00000001357901;Бухгалтерия"},
           {3, "4F00000085041201;Архив"},
           {4, ";Охрана"},
           {5, "5A00000000771001;Касса"}},
          130,
          KeyBase(true, {{1, kPassword13579},     // swapped with slot 2
                         {2, kPassword2468},      // swapped with slot 1
                         {3, kPassword7710},      // moved in from slot 5
                         {4, kPassword777},       // added for the owner typed
                         {6, kPassword850412}}),  // moved on from slot 3
          {{1, "EA00000001357901;Бухгалтерия"},
           {2, "B800000000246801;Директор"},
           {3, "5A00000000771001;Касса"},
           {4, "7100000000077701;Охрана"},
           {6, "4F00000085041201;Архив"}}},
         // Keys typed with a mistake, which went out as empty slots: the device's own keys there
         // take none of their owners; the slots the device holds empty keep what was typed.
         {3,
          {{1, "C100001A7C3E52O1;Соколова А. В."},
           {3, "DD000017F2C6D40100;Лебедев К. Н."},
           {4, "C1OOOO1A7C3E5201;Иванов И. И."},
           {5, ";Охрана"}},
          130,
          KeyBase(true, {{1, kPassword2468}, {3, kPassword850412}, {5, kGuards}}),
          {{1, "B800000000246801;"},
           {3, "4F00000085041201;"},
           {4, "C1OOOO1A7C3E5201;Иванов И. И."},
           {5, "8600001A7C41A301;Охрана"}}},
     },
     // Partition 2 armed from a keypad (3 at byte 5).
     {{{2, 140}, {0xAA, 0xFF, 0x3C, 0x00, 0x00, 0x03, 0x01, 0x00, 0x01, 0x00, 0x00,
                  0x39, 0x30, 0x37, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}}},
    {"Generation1",
     "SPI.Irvak.R6",
     "PAR.Irvak.R6",
     3,
     16,
     {
         {1,
          {{1, "C100001A7C3E5201;Иванов"},
           {2, ";Петров"},
           {3, "DD000017F2C6D401;Сидоров"},
           {4, "C1OOOO1A7C3E5201;Иванов И. И."},
           {5, "XYZ;Кто-то"},
           {16, "8600001A7C41A301;Охрана"}},
          6,
          KeyBase(false, {{1, kUnknown},      // replaced
                          {2, kMorozov},      // added for the owner typed
                          {4, kEnrolled},     // where a key typed with a mistake went out empty
                          {16, kSokolova}}),  // moved from slot 1 over a key the device no
                                              // longer holds; slot 3 removed
          {{1, "2B000000C3B2A101;"},
           {2, "DF00001A7C40B901;Петров"},
           {4, "7566554433221101;"},
           {5, "XYZ;Кто-то"},
           {16, "C100001A7C3E5201;Иванов"}}},
     },
     {}},
};

void PrintTo(const TransmitterKeys& c, std::ostream* out) {
    *out << c.name;
}

class KeyOwnersReadTest : public jobtest::JobFixture,
                          public testing::WithParamInterface<TransmitterKeys> {
protected:
    // The key entries of the partition of that number in devices.xml, by slot.
    std::map<int, std::string> StoredKeys(const std::string& typeId, int32_t number, int slots) {
        CXmlHelper store;
        EXPECT_EQ(store.LoadXmlFile(StorePath()), XmlLoadResult::kLoaded);
        std::map<int, std::string> keys;
        for (TiXmlElement* item = store.GetList()->FirstChildElement("listitem"); item != nullptr;
             item = item->NextSiblingElement("listitem")) {
            std::string address;
            if (item->Attribute("Type") != typeId || !ReadXmlVar(item, "Address", address) ||
                address != std::to_string(number)) {
                continue;
            }
            for (int slot = 1; slot <= slots; ++slot) {
                std::string value;
                EXPECT_TRUE(ReadXmlVar(item, std::to_string(kFirstKeyEntry + slot - 1), value))
                    << slot;
                keys[slot] = value;
            }
        }
        return keys;
    }
};

TEST_P(KeyOwnersReadTest, OwnersStayWithTheirKeysThroughReadingTheBase) {
    const TransmitterKeys& c = GetParam();
    devsim::DeviceScenario scenario;
    scenario.deviceId = jobtest::kDeviceId;
    scenario.model = c.model;
    std::vector<uint8_t> configuration;
    for (const PartitionKeys& partition : c.partitions) {
        scenario.children[partition.number] = devsim::ChildDevice{c.model, {3, 4, 'B', 7}};
        // Its master panel, at the address of its number.
        for (int byte : {partition.number, partition.number, 1, c.model}) {
            configuration.push_back(static_cast<uint8_t>(byte));
        }
        scenario.blocks[{partition.number, partition.readCode}] = partition.device;
    }
    scenario.blocks[{0, 28}] = configuration;
    for (const auto& [place, block] : c.blocks) {
        scenario.blocks[place] = block;
    }
    ASSERT_NO_FATAL_FAILURE(StartOverNet(scenario, IRVAK_PLUGIN_DIR));

    CDeviceObject* transmitter = Add(c.transmitterType, jobtest::kDeviceId, -1, 0, -1);
    ASSERT_NE(transmitter, nullptr);
    for (const PartitionKeys& partition : c.partitions) {
        CDeviceObject* object = Add(c.partitionType, -1, jobtest::kDeviceId, partition.number, 0);
        ASSERT_NE(object, nullptr);
        for (const auto& [slot, value] : partition.before) {
            SetParameter(object, kFirstKeyEntry + slot - 1, value);
        }
    }

    EXPECT_TRUE(Execute(transmitter, {{transmitter->GetObjectId(), 28, 0}}, true));
    const std::vector<std::string> lines = Lines();
    for (const PartitionKeys& partition : c.partitions) {
        SCOPED_TRACE("partition " + std::to_string(partition.number));
        std::map<int, std::string> expected;
        for (int slot = 1; slot <= c.slots; ++slot) {
            const auto after = partition.after.find(slot);
            expected[slot] = after != partition.after.end() ? after->second : ";";
        }
        EXPECT_EQ(StoredKeys(c.partitionType, partition.number, c.slots), expected)
            << ::testing::PrintToString(lines);
    }
    ExpectStoreMirrorsObjects();
}

INSTANTIATE_TEST_SUITE_P(Families, KeyOwnersReadTest, testing::ValuesIn(kTransmitters),
                         [](const testing::TestParamInfo<TransmitterKeys>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
