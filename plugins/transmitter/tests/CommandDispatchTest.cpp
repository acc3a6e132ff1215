// How every transmitter model answers requests 4 and 5: the blocks of its command table and
// only those (plus the unlisted DTMF blocks of command set 13), read codes that build an empty
// payload, write codes whose answer changes nothing, and the channel bit that each answer sets
// or clears and reports to the program (host callback code 1).
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "TransmitterTypes.h"
#include "plugin_framework/tests/HostRecorder.h"

namespace {

// The buffer size passed to every BuildCommand and AcceptAnswer call here.
constexpr size_t kCommandBuffer = 8192;
// The ID given to the object, so host edit reports can be matched to it.
constexpr int32_t kObjectId = 77;

// A text export that lets the tests compare the device's state before and after a run of answers.
std::string ExportAll(const CDevice& device) {
    std::string text;
    device.ExportParameters(-1, text);
    return text;
}

// Codes of the command table entries whose mask shares any bit with the given mask.
std::vector<int32_t> CodesOf(const CDevice& device, uint32_t mask) {
    std::vector<int32_t> codes;
    for (const CommandTableEntry& entry : device.GetCommandTable()) {
        if ((entry.mask & mask) != 0) {
            codes.push_back(entry.code);
        }
    }
    return codes;
}

// Parameterized over GetTransmitterTypes, one instance per type.
class DispatchTest : public ::testing::TestWithParam<TransmitterType> {};

TEST_P(DispatchTest, ReadCodesBuildAnEmptyPayload) {
    CTransmitterUnderTest device(GetParam().typeId);
    for (int32_t code : CodesOf(*device, kCommandMaskRead)) {
        // The buffer is prefilled with 0x5A, so an untouched first byte shows that the read code
        // wrote nothing.
        std::vector<uint8_t> buffer(kCommandBuffer, 0x5A);
        uint32_t length = 0;
        EXPECT_TRUE(device->BuildCommand(code, buffer, length)) << code;
        EXPECT_EQ(length, 0u) << code;
        EXPECT_EQ(buffer[0], 0x5A) << code;
    }
}

TEST_P(DispatchTest, WriteCodesBuildTheirBlockAndTheirAnswerChangesNothing) {
    CTransmitterUnderTest device(GetParam().typeId);
    // 63 sets channel bits 0 to 5, so an answer that cleared any of them would change the export.
    device->ImportParameters("257=63\r\n");
    const std::string before = ExportAll(*device);
    for (int32_t code : CodesOf(*device, kCommandMaskWrite)) {
        std::vector<uint8_t> buffer(kCommandBuffer);
        uint32_t length = 0;
        EXPECT_TRUE(device->BuildCommand(code, buffer, length)) << code;
        EXPECT_GT(length, 0u) << code;
        // A zeroed answer as long as the built block; accepting it must leave the export
        // unchanged.
        std::vector<uint8_t> answer(length, 0);
        uint32_t answerLength = 0;
        EXPECT_TRUE(device->AcceptAnswer(code, answer, answerLength)) << code;
    }
    EXPECT_EQ(ExportAll(*device), before);
}

// Codes a model handles though its command table does not list them.
std::vector<int32_t> UnlistedCodes(std::string_view typeId) {
    // The PV types are checked first. L3-02, W6 and each type ending in .03 handle no extra code,
    // and every other type also takes the four DTMF codes.
    if (typeId == "SPI.PV.02") {
        return {25, 26, 55, 56, 57, 58};
    }
    if (typeId == "SPI.PV.01") {
        return {25, 26};
    }
    if (typeId.starts_with("SPI.Irvak.L3.02") || typeId.starts_with("SPI.Irvak.W6") ||
        typeId.ends_with(".03")) {
        return {};
    }
    return {21, 22, 23, 24};  // the DTMF blocks of command set 13
}

TEST_P(DispatchTest, CodesOfOtherModelsFail) {
    CTransmitterUnderTest device(GetParam().typeId);
    std::vector<int32_t> handled = UnlistedCodes(GetParam().typeId);
    // The handled codes are the table's codes plus the unlisted ones; every probe code outside
    // them must fail both to build and to be accepted.
    for (const CommandTableEntry& entry : device->GetCommandTable()) {
        handled.push_back(entry.code);
    }
    for (int32_t code :
         {0, 1, 13, 14, 15, 16, 21, 25, 27, 55, 141, 143, 153, 155, 156, 157, 158, 161, 200, -1}) {
        if (std::find(handled.begin(), handled.end(), code) != handled.end()) {
            continue;
        }
        std::vector<uint8_t> buffer(kCommandBuffer);
        uint32_t length = 0;
        EXPECT_FALSE(device->BuildCommand(code, buffer, length)) << code;
        EXPECT_FALSE(device->AcceptAnswer(code, buffer, length)) << code;
    }
}

// gtest names allow only letters, digits and underscores, so the dots of the type ID become
// underscores, as in SPI_PV_01.
INSTANTIATE_TEST_SUITE_P(Transmitters, DispatchTest, ::testing::ValuesIn(GetTransmitterTypes()),
                         [](const auto& info) {
                             std::string name(info.param.typeId);
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST(DtmfTest, CommandSet13BuildsTheUnlistedDtmfBlocks) {
    CTransmitterUnderTest device("SPI.Irvak.R6");
    // R6 uses command set 13; code 21 builds 66 bytes and code 23 builds 65, though neither is in
    // its table.
    for (auto [code, size] : {std::pair{21, 66u}, std::pair{23, 65u}}) {
        std::vector<uint8_t> buffer(kCommandBuffer);
        uint32_t length = 0;
        EXPECT_TRUE(device->BuildCommand(code, buffer, length));
        EXPECT_EQ(length, size);
    }
}

TEST(ShortAnswerTest, ReportsTheFullBlockSize) {
    CTransmitterUnderTest device("SPI.Irvak.W6.01");
    std::vector<uint8_t> answer(100, 0);
    uint32_t length = 0;
    // The 100-byte answer to code 146 is accepted, and the length reports 256, the full block
    // size.
    EXPECT_TRUE(device->AcceptAnswer(146, answer, length));
    EXPECT_EQ(length, 256u);
}

// The write code reported for each channel bit, by model.
struct ChannelCodes {
    const char* typeId;
    // Maps each channel bit to the write code reported when an answer changes that bit.
    std::map<int, int32_t> codeOfBit;
};

const ChannelCodes kChannelCodes[] = {
    {"SPI.Irvak.L3.02", {{0, 145}, {1, 149}, {2, 147}, {3, 151}}},
    {"SPI.Irvak.W6.01", {{0, 145}, {1, 149}, {2, 147}, {3, 151}, {4, 153}, {5, 155}}},
    {"SPI.Irvak.R3.03", {{0, 145}, {1, 149}, {2, 147}, {3, 151}}},
    {"SPI.Irvak.R6.03", {{0, 145}, {1, 149}, {2, 147}, {3, 151}}},
    {"SPI.PV.02", {{0, 145}, {1, 149}, {2, 147}, {3, 161}}},
    {"SPI.PV.01", {{0, 15}, {1, 17}, {2, 19}}},
    {"SPI.Irvak.L3", {{0, 15}, {1, 17}, {2, 19}, {3, 37}, {4, 21}, {5, 23}}},
    {"SPI.Irvak.R6", {{0, 15}, {1, 17}, {2, 19}, {3, 37}, {4, 21}, {5, 23}}},
    {"SPI.Irvak.R6.02", {{0, 15}, {1, 17}, {2, 19}, {3, 37}, {4, 21}, {5, 23}}},
    {"SPI.Irvak.R3.02", {{0, 15}, {1, 17}, {2, 19}, {3, 37}, {4, 21}, {5, 23}}},
    {"SPI.Irvak.R6CDMA", {{0, 15}, {1, 17}, {2, 19}, {3, 37}, {4, 21}, {5, 23}}},
    {"SPI.Irvak.R6CDMA.02", {{0, 15}, {1, 17}, {2, 19}, {3, 37}, {4, 21}, {5, 23}}},
    {"SPI.Irvak.N3", {{0, 15}, {1, 17}, {2, 19}, {3, 37}, {4, 21}, {5, 23}}},
    {"SPI.LMR.01", {{0, 15}, {1, 17}, {2, 19}, {3, 37}, {4, 21}, {5, 23}}},
};

class ChannelReportTest : public ::testing::TestWithParam<ChannelCodes> {};

TEST_P(ChannelReportTest, AnswersSetTheBitAndReportTheWriteCode) {
    const ChannelCodes& c = GetParam();
    CTransmitterUnderTest device(c.typeId);
    HostRecorder host;
    PluginHostCallbackSetup setup = host.Setup();
    device->SetHostCallback(setup.userValue, setup.callback);
    device->ImportConfig("ID=" + std::to_string(kObjectId) + "\r\n");
    for (const auto& [bit, writeCode] : c.codeOfBit) {
        // Write codes from 141 up put the channel byte at offset 1 and lower codes at offset 0;
        // the answer goes to read code writeCode + 1.
        const size_t channelOffset = writeCode >= 141 ? 1 : 0;
        const int32_t mask = 1 << bit;
        struct Step {
            uint8_t byte;
            int32_t before;
            int32_t after;
        };
        // Byte 0x00 clears the bit from 0x3F (for bit 2: 0x3F & ~4 = 59), 0x01 sets it from 0, and
        // 0x80 sets it from 0x10000 while keeping that higher bit.
        for (Step step : {Step{0x00, 0x3F, 0x3F & ~mask}, Step{0x01, 0, mask},
                          Step{0x80, 0x10000, 0x10000 | mask}}) {
            // Parameter 257 is reset before each step, so before and after describe this bit
            // alone.
            device->ImportParameters("257=" + std::to_string(step.before) + "\r\n");
            const size_t callsBefore = host.Edits().size();
            std::vector<uint8_t> answer(channelOffset + 1, 0);
            answer[channelOffset] = step.byte;
            uint32_t length = 0;
            ASSERT_TRUE(device->AcceptAnswer(writeCode + 1, answer, length));
            EXPECT_EQ(device->GetParameterText(257), std::to_string(step.after))
                << "read code " << writeCode + 1 << ", byte " << int(step.byte);
            std::vector<std::pair<int32_t, int32_t>> edits = host.Edits();
            // Each answer reports one edit, pairing the object ID with the write code, not the
            // read code.
            ASSERT_EQ(edits.size(), callsBefore + 1);
            EXPECT_EQ(edits.back(), std::make_pair(kObjectId, writeCode));
        }
        // GetChannelWriteCode must agree with the code the answers reported.
        EXPECT_EQ(device->GetChannelWriteCode(bit), writeCode);
    }
}

INSTANTIATE_TEST_SUITE_P(Transmitters, ChannelReportTest, ::testing::ValuesIn(kChannelCodes),
                         [](const auto& info) {
                             std::string name = info.param.typeId;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST(SetChannelBitTest, ReportsTheBlockOfTheBit) {
    CTransmitterUnderTest device("SPI.Irvak.W6.01");
    HostRecorder host;
    PluginHostCallbackSetup setup = host.Setup();
    device->SetHostCallback(setup.userValue, setup.callback);
    device->ImportConfig("ID=5\r\n");
    // With true as the third argument the edit is reported; with false the bit is only set. Bits 5
    // and 0 give 32 + 1 = 33 with a single report, code 155 of bit 5.
    device->SetChannelBit(5, true, true);
    device->SetChannelBit(0, true, false);
    EXPECT_EQ(device->GetParameterText(257), "33");
    ASSERT_EQ(host.Edits().size(), 1u);
    EXPECT_EQ(host.Edits()[0], std::make_pair(5, 155));
}

// The write code of each channel bit 0 to 5 by command set, whether or not the model has the
// block (R3-03, R6-03 and L3-02 have no Ethernet or PSTN-line block); the PV series has its own.
TEST(SetChannelBitTest, EveryModelReportsTheCodesOfItsCommandSet) {
    // Codes for bits 0 to 5 of each command set, in bit order rather than code order.
    const std::vector<int32_t> set141 = {145, 149, 147, 151, 153, 155};
    const std::vector<int32_t> set13 = {15, 17, 19, 37, 21, 23};
    const std::map<std::string_view, std::vector<int32_t>> expected = {
        {"SPI.Irvak.L3.02", set141},
        {"SPI.Irvak.W6.01", set141},
        {"SPI.Irvak.R3.03", set141},
        {"SPI.Irvak.R6.03", set141},
        {"SPI.Irvak.L3", set13},
        {"SPI.Irvak.R6", set13},
        {"SPI.Irvak.R6.02", set13},
        {"SPI.Irvak.R3.02", set13},
        {"SPI.Irvak.R6CDMA", set13},
        {"SPI.Irvak.R6CDMA.02", set13},
        {"SPI.Irvak.N3", set13},
        {"SPI.LMR.01", set13},
        {"SPI.PV.02", {145, 149, 147, 161, -1, -1}},
        {"SPI.PV.01", {15, 17, 19, -1, -1, -1}},
    };
    // The map must cover every type, so a new type fails here until it is listed.
    ASSERT_EQ(expected.size(), GetTransmitterTypes().size());
    for (const TransmitterType& type : GetTransmitterTypes()) {
        SCOPED_TRACE(std::string(type.typeId));
        CTransmitterUnderTest device(type.typeId);
        HostRecorder host;
        PluginHostCallbackSetup setup = host.Setup();
        device->SetHostCallback(setup.userValue, setup.callback);
        device->ImportConfig("ID=9\r\n");
        std::vector<int32_t> codes;
        // Each bit's code is read before the bit is set and reported; bits a PV model lacks still
        // set and report code -1.
        for (int bit = 0; bit < 6; ++bit) {
            codes.push_back(device->GetChannelWriteCode(bit));
            device->SetChannelBit(bit, true, true);
        }
        EXPECT_EQ(codes, expected.at(type.typeId));
        EXPECT_EQ(device->GetParameterText(257), "63");
        std::vector<std::pair<int32_t, int32_t>> reported;
        for (int32_t code : expected.at(type.typeId)) {
            reported.emplace_back(9, code);
        }
        EXPECT_EQ(host.Edits(), reported);
        // Bits outside 0 to 5 have no code.
        EXPECT_EQ(device->GetChannelWriteCode(6), -1);
        EXPECT_EQ(device->GetChannelWriteCode(-1), -1);
    }
}

// Reading a block reports the same code as switching its bit: the block's write code.
TEST(SetChannelBitTest, EveryChannelByteIsCarriedByTheBlockOfTheTable) {
    for (const TransmitterType& type : GetTransmitterTypes()) {
        CTransmitterUnderTest device(type.typeId);
        for (const BlockCodecs::BlockLayout& layout : device->GetModel().blocks) {
            // Blocks with a negative channelOffset carry no channel byte and are skipped.
            if (layout.channelOffset >= 0) {
                EXPECT_EQ(device->GetChannelWriteCode(layout.channelBit), layout.writeCode)
                    << type.typeId << " block " << layout.writeCode;
            }
        }
    }
}

}  // namespace
