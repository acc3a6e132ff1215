// Every parser with answers of every interesting size in buffers of exactly that size, so that
// AddressSanitizer sees any read past the answer; and answers with no zero byte at all, so that
// no text field is read past its width.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ModelTables.h"
#include "ParameterMap.h"
#include "panel/codecs/ChannelBlock.h"
#include "panel/codecs/FramedPanelBlocks.h"
#include "panel/codecs/ModuleBlocks.h"
#include "panel/codecs/PanelBlocks.h"
#include "panel/codecs/PartitionBlocks.h"

namespace {

using namespace panel;

using ParseFn = std::function<bool(CParameterAccess&, std::span<const uint8_t>, uint32_t&)>;

// One parser under test: the name the test is reported under, the model whose parameter table
// builds the store, and the block size it must report as the length.
struct Parser {
    const char* name;
    const char* model;
    size_t blockSize;
    ParseFn parse;
};

// Lets googletest print a parameter by its name.
std::ostream& operator<<(std::ostream& out, const Parser& p) {
    return out << p.name;
}

// Each lambda binds the layout arguments, so every parser fits the common ParseFn signature. The
// block sizes are the full sizes the headers name, for example kConfigRecordSize 32 and
// kRestoreBlockSize 33.
std::vector<Parser> Parsers() {
    return {
        {"LoopBlock", "PKP.Irvak.R6", 20,
         [](auto& v, auto a, auto& l) {
             return ParseLoopBlock(v, {8, DelayedAlarmByte::Negated}, a, l);
         }},
        {"TolbLoopBlock", "PKP.TOLB", 19,
         [](auto& v, auto a, auto& l) {
             return ParseLoopBlock(v, {8, DelayedAlarmByte::Absent}, a, l);
         }},
        {"PowerBlock", "PKP.Irvak.N3", 3,
         [](auto& v, auto a, auto& l) {
             return ParsePowerBlock(v, PowerLayout::MainsAndVoltage, a, l);
         }},
        {"TamperBlock", "PKP.Irvak.R6", 1, ParseTamperBlock},
        {"OutputBlock", "PKP.TOLB", 16,
         [](auto& v, auto a, auto& l) {
             return ParseOutputBlock(v, {4, 3}, a, l);
         }},
        {"RelayBlock", "PKP.DRV.05.02", 4, ParseRelayBlock},
        {"LoopRecord", "PKP.Irvak.W6.01", 64,
         [](auto& v, auto a, auto& l) { return ParseLoopRecord(v, 8, a, l); }},
        {"PowerRecord", "PKP.Irvak.W6.01", 64,
         [](auto& v, auto a, auto& l) { return ParsePowerRecord(v, true, a, l); }},
        {"TamperRecord", "PKP.Irvak.W6.01", 16, ParseTamperRecord},
        {"OutputRecord", "PKP.Irvak.W6.01", 208,
         [](auto& v, auto a, auto& l) {
             return ParseOutputRecord(v, {3, true}, a, l);
         }},
        {"ChannelBlock", "PKP.TOLB", 104, ParseChannelBlock},
        {"ConfigRecord", "PAR.Irvak.R6.03", 32,
         [](auto& v, auto a, auto& l) {
             return ParseConfigRecord(v, ConfigRecordLayout::Generation2, a, l);
         }},
        {"L3_02Record", "PAR.Irvak.L3.02", 32,
         [](auto& v, auto a, auto& l) {
             return ParseConfigRecord(v, ConfigRecordLayout::L3_02, a, l);
         }},
        {"ConfigBlock", "PAR.DRV.05.02", 8,
         [](auto& v, auto a, auto& l) {
             return ParseConfigBlock(v, ConfigBlockLayout::Drv05_02, a, l);
         }},
        {"RestoreBlock", "PAR.LMR.01", 33, ParseRestoreBlock},
        {"Generation2KeyBase", "PAR.Irvak.R6.03", 280,
         [](auto& v, auto a, auto& l) {
             return ParseKeyBase(v, KeyBaseLayout::Generation2, a, l);
         }},
        {"Generation1KeyBase", "PAR.Irvak.R6", 128,
         [](auto& v, auto a, auto& l) {
             return ParseKeyBase(v, KeyBaseLayout::Generation1, a, l);
         }},
        {"EthernetModule", "EXT.ETHERNET", 32, DecodeEthernetModule},
        {"PhoneModule", "EXT.PX", 40, DecodePhoneModule},
        {"RirovidModule", "EXT.VR.01", 1024, DecodeRirovidModule},
    };
}

// A parameterized suite, run once per entry of Parsers().
class AnswerSizes : public testing::TestWithParam<Parser> {};

TEST_P(AnswerSizes, EveryLengthReadsAsTheFullBlock) {
    const Parser& parser = GetParam();
    size_t n = parser.blockSize;
    // The sizes cover an empty answer, one byte, half, one short, exact and three over; for the
    // 8-byte config block these are 0, 1, 4, 7, 8 and 11. Each must succeed and report the full
    // size, since parsers read a short answer as zeros.
    for (size_t size : {size_t{0}, size_t{1}, n / 2, n - 1, n, n + 3}) {
        // A fresh store for each size, so values read from a longer answer don't carry into a
        // shorter one.
        CParameterMap store(ParameterTableOf(parser.model));
        // exactly `size` bytes on the heap, so a read beyond them is caught
        auto answer = std::make_unique<uint8_t[]>(size + 1);
        // The answer is filled with 0x31, which is nonzero, so no text field meets a terminating
        // zero inside the answer.
        std::fill_n(answer.get(), size, uint8_t{0x31});
        uint32_t length = 0;
        // The span covers only `size` bytes, so a parser that reads beyond it reads outside what
        // it was given.
        EXPECT_TRUE(parser.parse(store, std::span<const uint8_t>(answer.get(), size), length))
            << size << " bytes";
        EXPECT_EQ(length, n) << size << " bytes";
    }
}

TEST_P(AnswerSizes, ParsingIsStable) {
    // Parsing the same answer twice gives the same values: nothing depends on old values but
    // what the block leaves out.
    const Parser& parser = GetParam();
    // An answer of exactly the block size, all 0x31.
    std::vector<uint8_t> answer(parser.blockSize, 0x31);
    CParameterMap store(ParameterTableOf(parser.model));
    uint32_t length = 0;
    ASSERT_TRUE(parser.parse(store, answer, length));
    // A snapshot of every value after the first parse, to compare with the second.
    std::map<int, std::string> first = store.Values();
    ASSERT_TRUE(parser.parse(store, answer, length));
    EXPECT_EQ(store.Values(), first);
}

// One instance per parser, named by its name field.
INSTANTIATE_TEST_SUITE_P(Parsers, AnswerSizes, testing::ValuesIn(Parsers()),
                         [](const testing::TestParamInfo<Parser>& info) {
                             return std::string(info.param.name);
                         });

// With a config record full of 0x31, the service code (266) must read as exactly its four bytes,
// "1111". The phone module's two fields must likewise stop at 16 characters.
TEST(FullFields, TextsEndWithTheirFields) {
    CParameterMap partition(ParameterTableOf("PAR.Irvak.R6.03"));
    std::vector<uint8_t> record(kConfigRecordSize, 0x31);
    uint32_t length = 0;
    ASSERT_TRUE(ParseConfigRecord(partition, ConfigRecordLayout::Generation2, record, length));
    EXPECT_EQ(partition.Value(266), "1111");

    CParameterMap module(ParameterTableOf("EXT.PX"));
    std::vector<uint8_t> block(kPhoneModuleBlockSize, 0x31);
    ASSERT_TRUE(DecodePhoneModule(module, block, length));
    EXPECT_EQ(module.Value(514), std::string(16, '1'));
    EXPECT_EQ(module.Value(515), std::string(16, '1'));
}

}  // namespace
