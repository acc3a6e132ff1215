// The test plug-ins' families are fixtures of the core's tests: they must answer queries and ask
// the host as README.md says.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "HostRecorder.h"
#include "plugin_framework/PluginModule.h"
#include "plugin_framework/test_plugins/TestDevices.h"
#include "plugin_framework/test_plugins/TestIdentities.h"

namespace {

// Copies the values' in-memory bytes, in the machine's own byte order, so they can be compared
// with a host answer or a query output. For example, {40} as int32_t gives four bytes. The copy is
// skipped for an empty list, because data() may then be null.
template <class T>
std::vector<uint8_t> Bytes(const std::vector<T>& values) {
    std::vector<uint8_t> bytes(values.size() * sizeof(T));
    if (!bytes.empty()) {
        std::memcpy(bytes.data(), values.data(), bytes.size());
    }
    return bytes;
}

// Each family's device is built over an allocator with type id "X.TEST". It is given the
// configuration ID 40, and its host callback goes to a HostRecorder, so the tests can set what the
// host answers and read back what the device asked.
template <class TDevice>
class FamilyTest : public ::testing::Test {
protected:
    // allocator_ is declared before device_, so it already exists when the device takes it. host_
    // is built before the constructor body runs, so its address is valid when it is handed over.
    FamilyTest() : allocator_("X.TEST"), device_(allocator_) {
        device_.SetConfigValue("ID", "40");
        device_.SetHostCallback(&host_, &HostRecorder::Callback);
    }

    // Runs a query with an output of `outputSize` bytes; the answer's bytes, or nullopt.
    bool Query(int32_t kind, std::vector<uint8_t>& answer, uint32_t outputSize = 4096,
               const std::vector<int32_t>& input = {}) {
        // The output buffer is zero-filled. Its size is exactly what the test asks for, so a
        // too-small buffer can be tested.
        std::vector<uint8_t> output(outputSize);
        PluginQuery query{};
        query.kind = kind;
        // An empty input is passed as a null pointer with size 0.
        query.input = input.empty() ? nullptr : input.data();
        query.inputSize = static_cast<uint32_t>(input.size() * sizeof(int32_t));
        query.output = output.data();
        query.outputSize = outputSize;
        bool done = device_.Query(query);
        // The copy is capped at the buffer size, so answer never reads past output, even if the
        // device reports a longer outputLength.
        answer.assign(output.begin(), output.begin() + std::min(query.outputLength, outputSize));
        return done;
    }

    TDeviceAllocator<TDevice> allocator_;
    TDevice device_;
    HostRecorder host_;
};

using PanelTest = FamilyTest<CTestPanel>;
using ModuleTest = FamilyTest<CTestModule>;
using PartitionTest = FamilyTest<CTestPartition>;
using BusTest = FamilyTest<CTestBus>;

// Sibling loops 0 to 7 and 10 are taken. 8 and 9 give only two free numbers before 10, so the
// first run of four free numbers is 11 to 14, and 11 is stored in parameter 258.
TEST_F(PanelTest, TakesTheLowestFreeWindowOfLoopNumbers) {
    host_.SetAnswer(kHostCodeSiblingLoops, Bytes(std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 10}));
    std::vector<uint8_t> answer;
    EXPECT_TRUE(Query(kPluginQueryAdjust, answer));
    EXPECT_EQ(device_.GetParameterText(258), "11");
    ASSERT_EQ(host_.CallsOf(kHostCodeSiblingLoops).size(), 1u);
    // The device asks for the siblings of its own ID, 40, as one int32_t.
    EXPECT_EQ(host_.CallsOf(kHostCodeSiblingLoops)[0].input, Bytes(std::vector<int32_t>{40}));
    EXPECT_EQ(host_.Edits(), (std::vector<std::pair<int32_t, int32_t>>{{40, -1}}));

    // Four int32_t loop numbers fill exactly 16 bytes, so a 15-byte output must fail.
    EXPECT_TRUE(Query(kPluginQueryIntList, answer, 16));
    EXPECT_EQ(answer, Bytes(std::vector<int32_t>{11, 12, 13, 14}));
    EXPECT_FALSE(Query(kPluginQueryIntList, answer, 15)) << "one byte too small";
}

// Without an Adjust query, the panel has no loop numbers, but it still reports its outputs.
TEST_F(PanelTest, ListsTwoOutputsAndNoLoopsBeforeItHasNumbers) {
    std::vector<uint8_t> answer;
    EXPECT_TRUE(Query(kPluginQueryIntList, answer));
    EXPECT_TRUE(answer.empty());
    // Two records take exactly 80 bytes, so 79 bytes must fail.
    EXPECT_TRUE(Query(kPluginQueryOutputRecords, answer, 80));
    ASSERT_EQ(answer.size(), 80u);
    ControlOutputRecord records[2];
    std::memcpy(records, answer.data(), sizeof records);
    // outputNumber counts from 0, so the second record has number 1 while its name ends in 2.
    EXPECT_EQ(records[1].outputNumber, 1);
    EXPECT_STREQ(records[1].name, "Выход 2");
    EXPECT_FALSE(Query(kPluginQueryOutputRecords, answer, 79));
}

TEST_F(ModuleTest, KeepsTheAddressListItIsGiven) {
    std::vector<uint8_t> answer;
    // Setting the list needs no output, so outputSize is 0. The three int32_t values go in as the
    // input.
    EXPECT_TRUE(Query(kPluginQuerySetAddressList, answer, 0, {3, 1, 7}));
    EXPECT_EQ(device_.GetParameterText(257), "3,1,7");
    EXPECT_TRUE(Query(kPluginQueryAddressList, answer));
    EXPECT_EQ(answer, Bytes(std::vector<int32_t>{3, 1, 7}));

    // Adjust asks the host which partitions are in use and stores them in parameter 259 as
    // comma-separated text.
    host_.SetAnswer(kHostCodePartitionsInUse, Bytes(std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(Query(kPluginQueryAdjust, answer));
    EXPECT_EQ(device_.GetParameterText(259), "1,2");
}

TEST_F(PartitionTest, ReadsTheModelsOfTheExtensionModules) {
    // The records are zeroed except for the model numbers, and the host answers with their raw
    // bytes. Parameter 259 keeps the host's order (1002 before 1001) and does not sort it.
    DeviceRecord records[2] = {};
    records[0].modelNumber = 1002;
    records[1].modelNumber = 1001;
    host_.SetAnswer(kHostCodeModuleRecords,
                    std::vector<uint8_t>(reinterpret_cast<uint8_t*>(records),
                                         reinterpret_cast<uint8_t*>(records) + sizeof records));
    std::vector<uint8_t> answer;
    EXPECT_TRUE(Query(kPluginQueryAdjust, answer));
    EXPECT_EQ(device_.GetParameterText(259), "1002,1001");
}

TEST_F(BusTest, AnswersItsRecordsAndAsksForTheOutputs) {
    // The entries are separated by ';'. The unreadable "bad" entry gives no record: the second
    // record, at byte 40, holds the third entry.
    device_.SetParameterText(257, "7,3,1;bad;2,4,0;");
    std::vector<uint8_t> answer;
    EXPECT_TRUE(Query(kPluginQueryRecords, answer));
    ASSERT_EQ(answer.size(), 80u);
    EXPECT_EQ(std::vector<uint8_t>(answer.begin(), answer.begin() + 3),
              (std::vector<uint8_t>{7, 3, 1}));
    EXPECT_EQ(std::vector<uint8_t>(answer.begin() + 40, answer.begin() + 43),
              (std::vector<uint8_t>{2, 4, 0}));

    // The host reports one output, number 1 of address 3, owned by object 17. The device writes it
    // to parameter 258 as "3,1,17;".
    ControlOutputRecord output{};
    output.ownerAddress = 3;
    output.outputNumber = 1;
    output.ownerObjectId = 17;
    host_.SetAnswer(kHostCodeOutputRecords,
                    std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&output),
                                         reinterpret_cast<uint8_t*>(&output) + sizeof output));
    // The record is zeroed, so the 11 copied characters stay terminated.
    DeviceRecord record{};
    std::memcpy(record.typeId, "PKP.TEST.01", 11);
    host_.SetAnswer(kHostCodeDeviceRecord,
                    std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&record),
                                         reinterpret_cast<uint8_t*>(&record) + sizeof record));
    EXPECT_TRUE(Query(kPluginQueryAdjust, answer));
    EXPECT_EQ(device_.GetParameterText(258), "3,1,17;");
    EXPECT_EQ(device_.GetParameterText(259), "PKP.TEST.01");
    // The device asks for the record of the owning object, 17, and stores its type id in parameter
    // 259.
    ASSERT_EQ(host_.CallsOf(kHostCodeDeviceRecord).size(), 1u);
    EXPECT_EQ(host_.CallsOf(kHostCodeDeviceRecord)[0].input, Bytes(std::vector<int32_t>{17}));
}

TEST(TestTransmitterTest, BuildsThePasswordBlockFromItsConfiguration) {
    TDeviceAllocator<CTestTransmitter> allocator("SPI.TEST.01");
    CTestTransmitter device(allocator);
    device.SetConfigValue("Password", "Пароль123");
    // The block is pre-filled with 0xFF, so the check of all eight bytes shows that the command
    // overwrote every one of them and reported the block's full length.
    std::vector<uint8_t> block(8, 0xFF);
    uint32_t length = 0;
    ASSERT_TRUE(device.BuildCommand(13, block, length));
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(block, (std::vector<uint8_t>{0xCF, 0xE0, 0xF0, 0xEE, 0xEB, 0xFC, 0x31, 0x32}));
}

}  // namespace
