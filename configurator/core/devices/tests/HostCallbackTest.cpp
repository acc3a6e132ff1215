// The host callback, codes 1 to 7, against the test plug-ins: called directly and through the
// plug-ins' own family queries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DeviceTestSupport.h"
#include "host/PluginObject.h"

namespace {

using devicetest::HelperFixture;
using CallKind = CUserInterfaceRecorder::CallKind;

// A transmitter 100 with a partition (number 1), two control panels of that partition, two
// extension modules (one of type flag 0x40000) and a control-group bus; a second transmitter 200
// with only a partition.
class HostCallbackTest : public HelperFixture {
protected:
    // The tree is built in this order so each child finds its transmitter (PID 100 or 200) already
    // present. From the record checked in the code 6 test, the arguments after the id read as PID,
    // address and, for panels, partition; transmitters take PID -1.
    void SetUp() override {
        THelperFixture::SetUp();
        Start();
        transmitter_ = Add("SPI.TEST.01", 100, -1);
        partition_ = Add("PAR.TEST.01", 11, 100, 1);
        panelA_ = Add("PKP.TEST.01", 21, 100, 5, 1);
        panelB_ = Add("PKP.TEST.01", 22, 100, 6, 1);
        module_ = Add("EXT.TEST.01", 31, 100, 7);
        flaggedModule_ = Add("EXT.TEST.1000", 32, 100, 8);
        bus_ = Add("BUS.TEST.01", 41, 100, 9);
        otherTransmitter_ = Add("SPI.TEST.01", 200, -1);
        otherPartition_ = Add("PAR.TEST.01", 12, 200, 1);
        // Drops the UI calls made while building, so each test sees only the calls it causes
        // itself.
        ui_.ClearCalls();
    }

    // Calls the host callback as a plug-in does; the output has `outputSize` bytes.
    int32_t Call(int32_t code, const void* input, uint32_t inputSize, uint32_t outputSize,
                 std::vector<uint8_t>& output, uint32_t& length, const char* typeId = "X") {
        // The 0xEE bytes and length 0xFFFF are markers: a test can tell whether the callback wrote
        // into the buffer or set the length at all.
        output.assign(outputSize, 0xEE);
        length = 0xFFFF;
        // An empty buffer is passed as null, so calls with output size 0 (code 1, or code 7 with
        // no modules) give the callback no buffer.
        return CDeviceHelper::HostCallback(helper_.get(), typeId, code, input, inputSize,
                                           output.empty() ? nullptr : output.data(), outputSize,
                                           &length);
    }
    // The input of codes 3 to 7 is the 4-byte object id of the asking object.
    int32_t Ask(int32_t code, CDeviceObject* object, uint32_t outputSize,
                std::vector<uint8_t>& output, uint32_t& length) {
        const int32_t id = object->GetObjectId();
        return Call(code, &id, sizeof id, outputSize, output, length);
    }

    // Turns `length` bytes into whole int32 values, rounding down: a length of 16 gives four
    // values. It relies on `length` not exceeding the buffer.
    static std::vector<int32_t> Ints(const std::vector<uint8_t>& bytes, uint32_t length) {
        std::vector<int32_t> values(length / 4);
        std::memcpy(values.data(), bytes.data(), values.size() * 4);
        return values;
    }

    // Family query 0: the device adjusts itself and asks the program what it needs.
    void Adjust(CDeviceObject* object) {
        // The adjust query carries no output, so the plug-in reaches the program only through the
        // host callback.
        PluginQuery query{};
        query.kind = kPluginQueryAdjust;
        PluginRequest request = MakePluginRequest(&query, sizeof query, nullptr, 0);
        CPluginObject* plugin =
            helper_->GetModuleManager().GetPluginObject(object->GetEntryIndex());
        // These ASSERTs end only this helper; the test body goes on after a failure here.
        ASSERT_NE(plugin, nullptr);
        ASSERT_TRUE(plugin->Request(kPluginRequestQuery, &request));
    }

    // Set in SetUp and left unchanged by the tests.
    CDeviceObject* transmitter_ = nullptr;
    CDeviceObject* partition_ = nullptr;
    CDeviceObject* panelA_ = nullptr;
    CDeviceObject* panelB_ = nullptr;
    CDeviceObject* module_ = nullptr;
    CDeviceObject* flaggedModule_ = nullptr;
    CDeviceObject* bus_ = nullptr;
    CDeviceObject* otherTransmitter_ = nullptr;
    CDeviceObject* otherPartition_ = nullptr;
};

TEST_F(HostCallbackTest, Code1SavesTheObjectAndQueuesItsCommandOnce) {
    // The import changes the object in memory only; the store shows 257=42 only after code 1 saves
    // it.
    ASSERT_TRUE(panelA_->ImportParameters("257=42\r\n"));
    std::vector<uint8_t> output;
    uint32_t length = 0;
    // The input is {object id, command}; the command -1 saves the object without queuing anything.
    const int32_t noCommand[2] = {panelA_->GetObjectId(), -1};
    EXPECT_EQ(Call(kHostCodeParameterChanged, noCommand, 8, 0, output, length), 1);
    EXPECT_NE(ReadStore().find("<var name=\"257\">42</var>"), std::string::npos);
    EXPECT_TRUE(transmitter_->GetPendingCommands().empty());

    // The same edit sent twice queues one entry, on the panel's transmitter and not on the panel.
    // So the transmitter ends with two entries: the panel's code 1 and its own code 15.
    const int32_t edit[2] = {panelA_->GetObjectId(), 1};
    EXPECT_EQ(Call(kHostCodeParameterChanged, edit, 8, 0, output, length), 1);
    EXPECT_EQ(Call(kHostCodeParameterChanged, edit, 8, 0, output, length), 1);
    const int32_t transmitterEdit[2] = {transmitter_->GetObjectId(), 15};
    EXPECT_EQ(Call(kHostCodeParameterChanged, transmitterEdit, 8, 0, output, length), 1);
    const std::vector<CommandEntry> pending = transmitter_->GetPendingCommands();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].objectId, panelA_->GetObjectId());
    EXPECT_EQ(pending[0].code, 1);
    EXPECT_EQ(pending[0].parameter, 0);
    EXPECT_EQ(pending[1].objectId, transmitter_->GetObjectId());
    EXPECT_EQ(pending[1].code, 15);
    EXPECT_TRUE(panelA_->GetPendingCommands().empty());

    // An unknown object is accepted and changes nothing; a wrong input is refused.
    const int32_t unknown[2] = {999, 1};
    // An unknown id still answers 1. The input must be exactly 8 bytes and not null, so 7, 12 and
    // null are refused.
    EXPECT_EQ(Call(kHostCodeParameterChanged, unknown, 8, 0, output, length), 1);
    EXPECT_EQ(Call(kHostCodeParameterChanged, edit, 7, 0, output, length), 0);
    EXPECT_EQ(Call(kHostCodeParameterChanged, edit, 12, 0, output, length), 0);
    EXPECT_EQ(Call(kHostCodeParameterChanged, nullptr, 8, 0, output, length), 0);
    EXPECT_EQ(transmitter_->GetPendingCommands().size(), 2u);
    // A child without a transmitter has nowhere to queue.
    EXPECT_FALSE(helper_->AddPendingCommand(Add("PKP.TEST.01", 23, 555, 1, 1), 1));
}

TEST_F(HostCallbackTest, Code2ShowsTheTabHelpText) {
    // The tab text file maps a type and a tab caption to the help text shown for that tab.
    WriteData(CDeviceHelper::kTabTextFileName,
              "<Devices><PKP.TEST.01><Tab name=\"Конфигурация\">Задержки</Tab></PKP.TEST.01>"
              "</Devices>");
    std::vector<uint8_t> output;
    uint32_t length = 0;
    const std::string caption = "Конфигурация";
    // The caption is passed as its bytes without a terminator, sized by `size()`; a size of 0 is
    // refused.
    EXPECT_EQ(Call(kHostCodeTabShown, caption.data(), static_cast<uint32_t>(caption.size()), 0,
                   output, length, "PKP.TEST.01"),
              1);
    EXPECT_EQ(Call(kHostCodeTabShown, caption.data(), 0, 0, output, length, "PKP.TEST.01"), 0);
    const auto shown = ui_.GetCalls(CallKind::kInformationText);
    // Only the first call shows a text; the refused call shows nothing.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Задержки");
}

TEST_F(HostCallbackTest, Code3GivesTheLoopsOfPanelsOfTheSamePartition) {
    // The panel of partition 2 with loop 100 is left out. Panel A's loop 0 shows up as loops 0 to
    // 3, 16 bytes, so 15 bytes of output are refused.
    ASSERT_TRUE(panelA_->ImportParameters("258=0\r\n"));
    Add("PKP.TEST.01", 24, 100, 10, 2)->ImportParameters("258=100\r\n");  // another partition
    std::vector<uint8_t> output;
    uint32_t length = 0;
    ASSERT_EQ(Ask(kHostCodeSiblingLoops, panelB_, 64, output, length), 1);
    EXPECT_EQ(Ints(output, length), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(Ask(kHostCodeSiblingLoops, panelB_, 15, output, length), 0);

    // The panel takes the lowest free window itself, tells the program (code 1) and is saved.
    Adjust(panelB_);
    EXPECT_EQ(Parameter(panelB_, 258), "4");
    EXPECT_NE(ReadStore().find("<var name=\"258\">4</var>"), std::string::npos);
}

TEST_F(HostCallbackTest, Code4GivesPartitionNumbersAndModuleAddresses) {
    // The partition number 1 comes first, then the addresses 3 and 4 from the module's parameter
    // 257. The adjust writes them into parameter 259 as a comma list.
    ASSERT_TRUE(module_->ImportParameters("257=3,4\r\n"));
    CDeviceObject* asking = Add("EXT.TEST.01", 33, 100, 11);
    std::vector<uint8_t> output;
    uint32_t length = 0;
    ASSERT_EQ(Ask(kHostCodePartitionsInUse, asking, 64, output, length), 1);
    EXPECT_EQ(Ints(output, length), (std::vector<int32_t>{1, 3, 4}));
    Adjust(asking);
    EXPECT_EQ(Parameter(asking, 259), "1,3,4");
}

TEST_F(HostCallbackTest, Code5GivesOutputRecordsWithOwnerAddressAndId) {
    std::vector<uint8_t> output;
    uint32_t length = 0;
    ASSERT_EQ(Ask(kHostCodeOutputRecords, bus_, 4096, output, length), 1);
    // Each record is 40 bytes: 4 owner bytes, the 4-byte object id at offset 4 and the output name
    // from offset 8. Four records take 160 bytes, so 159 is refused.
    ASSERT_EQ(length, 4 * 40u);
    // Hand-written: panel A (address 5) outputs 0 and 1, then panel B (address 6).
    const uint8_t owners[4][4] = {{0, 5, 0, 0}, {0, 5, 1, 0}, {0, 6, 0, 0}, {0, 6, 1, 0}};
    const int32_t ids[4] = {panelA_->GetObjectId(), panelA_->GetObjectId(), panelB_->GetObjectId(),
                            panelB_->GetObjectId()};
    for (int i = 0; i < 4; ++i) {
        const uint8_t* record = output.data() + 40 * i;
        EXPECT_EQ(std::memcmp(record, owners[i], 4), 0) << i;
        int32_t id = 0;
        std::memcpy(&id, record + 4, 4);
        EXPECT_EQ(id, ids[i]);
        EXPECT_STREQ(reinterpret_cast<const char*>(record + 8), i % 2 ? "Выход 2" : "Выход 1");
    }
    EXPECT_EQ(Ask(kHostCodeOutputRecords, bus_, 159, output, length), 0);

    // The bus asks codes 5 and 6 itself.
    Adjust(bus_);
    const std::string a = std::to_string(panelA_->GetObjectId());
    const std::string b = std::to_string(panelB_->GetObjectId());
    // Parameter 258 holds one "address,output,id;" entry per record, in the order code 5 gave
    // them.
    EXPECT_EQ(Parameter(bus_, 258), "5,0," + a + ";5,1," + a + ";6,0," + b + ";6,1," + b + ";");
    EXPECT_EQ(Parameter(bus_, 259), "PKP.TEST.01");
}

TEST_F(HostCallbackTest, Code6GivesTheDeviceRecordOfTheObject) {
    std::vector<uint8_t> output;
    uint32_t length = 0;
    // The record is 212 bytes and the buffer must hold all of it, so 211 is refused.
    EXPECT_EQ(Ask(kHostCodeDeviceRecord, panelA_, 211, output, length), 0);
    ASSERT_EQ(Ask(kHostCodeDeviceRecord, panelA_, 212, output, length), 1);
    EXPECT_EQ(length, 212u);
    // Hand-written record: type id, display name (UTF-8), model 0x61, no flags, PID 100,
    // Partition 1, Address 5; everything else zero.
    std::vector<uint8_t> expected(212, 0);
    // Layout: type id at 0, display name at 64, then from 192 the model, flags, PID, partition and
    // address as little-endian int32.
    std::memcpy(expected.data(), "PKP.TEST.01", 11);
    const std::string name = "Тестовый ПКП";
    std::memcpy(expected.data() + 64, name.data(), name.size());
    const uint8_t tail[20] = {0x61, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0};
    std::memcpy(expected.data() + 192, tail, sizeof tail);
    EXPECT_EQ(output, expected);

    ASSERT_EQ(Ask(kHostCodeDeviceRecord, flaggedModule_, 212, output, length), 1);
    // The flagged module's model reads 1000 (E8 03), and bytes 196 to 199 (00 00 04 00) give the
    // flags 0x40000.
    const uint8_t flaggedTail[8] = {0xE8, 0x03, 0, 0, 0, 0, 0x04, 0};
    EXPECT_EQ(std::memcmp(output.data() + 192, flaggedTail, 8), 0);

    const int32_t unknown = 999;
    // Unlike codes 3 to 5, an unknown id is refused here.
    EXPECT_EQ(Call(kHostCodeDeviceRecord, &unknown, 4, 212, output, length), 0);
}

TEST_F(HostCallbackTest, Code7GivesTheRecordsOfTheTransmittersModules) {
    std::vector<uint8_t> output;
    uint32_t length = 0;
    // The partition gets the records of both modules of its transmitter, 212 bytes each, and 423
    // bytes are too few. Its adjust lists their models in parameter 259.
    ASSERT_EQ(Ask(kHostCodeModuleRecords, partition_, 424, output, length), 1);
    ASSERT_EQ(length, 424u);
    EXPECT_STREQ(reinterpret_cast<const char*>(output.data()), "EXT.TEST.01");
    EXPECT_STREQ(reinterpret_cast<const char*>(output.data() + 212), "EXT.TEST.1000");
    EXPECT_EQ(Ask(kHostCodeModuleRecords, partition_, 423, output, length), 0);
    Adjust(partition_);
    EXPECT_EQ(Parameter(partition_, 259), "98,1000");

    // A transmitter without modules: none.
    ASSERT_EQ(Ask(kHostCodeModuleRecords, otherPartition_, 0, output, length), 1);
    EXPECT_EQ(length, 0u);
}

TEST_F(HostCallbackTest, ObjectsWithoutTransmitterOrUnknownHaveNoSiblings) {
    // PID 555 names no transmitter, so this partition has none.
    CDeviceObject* lonely = Add("PAR.TEST.01", 13, 555, 1);
    std::vector<uint8_t> output;
    uint32_t length = 0;
    for (int32_t code : {kHostCodeSiblingLoops, kHostCodePartitionsInUse, kHostCodeOutputRecords}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Ask(code, lonely, 64, output, length), 1);
        EXPECT_EQ(length, 0u);
        const int32_t unknown = 999;
        // An unknown id answers 1 but leaves the buffer untouched, still all 0xEE.
        EXPECT_EQ(Call(code, &unknown, 4, 64, output, length), 1);
        EXPECT_EQ(output, std::vector<uint8_t>(64, 0xEE));
    }
    // Code 7 refuses both an object without a transmitter and an unknown id.
    EXPECT_EQ(Ask(kHostCodeModuleRecords, lonely, 4096, output, length), 0);
    const int32_t unknown = 999;
    EXPECT_EQ(Call(kHostCodeModuleRecords, &unknown, 4, 4096, output, length), 0);
    // Its own record needs no transmitter.
    EXPECT_EQ(Ask(kHostCodeDeviceRecord, lonely, 212, output, length), 1);
}

TEST_F(HostCallbackTest, MalformedCallsAreRefused) {
    std::vector<uint8_t> output;
    uint32_t length = 0;
    const int32_t id = panelA_->GetObjectId();
    // Codes 3 to 7 need at least 4 bytes of non-null input. The loop takes the codes to be
    // consecutive.
    for (int32_t code = kHostCodeSiblingLoops; code <= kHostCodeModuleRecords; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Call(code, &id, 3, 4096, output, length), 0);
        EXPECT_EQ(Call(code, nullptr, 4, 4096, output, length), 0);
    }
    // Codes outside 1 to 7 are refused.
    for (int32_t code : {0, 8, -1}) {
        EXPECT_EQ(Call(code, &id, 4, 4096, output, length), 0) << code;
    }
    // A null helper or a null type id is refused before any code is handled.
    EXPECT_EQ(CDeviceHelper::HostCallback(nullptr, "X", kHostCodeDeviceRecord, &id, 4,
                                          output.data(), 4096, &length),
              0);
    EXPECT_EQ(CDeviceHelper::HostCallback(helper_.get(), nullptr, kHostCodeDeviceRecord, &id, 4,
                                          output.data(), 4096, &length),
              0);
}

}  // namespace
