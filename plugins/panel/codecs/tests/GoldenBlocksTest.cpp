// Every block built from parameter fixtures and compared with the bytes written by hand from the
// block tables (golden/*.hex, in the format of the common golden files, GoldenFile.h), then those
// bytes parsed back. The codec line names the model, whose defaults the parameters start from,
// and the block.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ModelTables.h"
#include "ParameterMap.h"
#include "common/codecs/tests/GoldenFile.h"
#include "panel/codecs/ChannelBlock.h"
#include "panel/codecs/FramedPanelBlocks.h"
#include "panel/codecs/ModuleBlocks.h"
#include "panel/codecs/PanelBlocks.h"
#include "panel/codecs/PartitionBlocks.h"

namespace {

using namespace panel;

using BuildFn = std::function<bool(const CParameterAccess&, std::span<uint8_t>, uint32_t&)>;
using ParseFn = std::function<bool(CParameterAccess&, std::span<const uint8_t>, uint32_t&)>;

// The build and parse functions of one block, with their layout arguments bound, so that every
// block shares one pair of signatures.
struct Codec {
    BuildFn build;
    ParseFn parse;
};

// Each factory captures its format by value, so the lambdas stay valid after the factory returns
// and inside the static map.
Codec LoopBlock(LoopBlockFormat format) {
    return {[=](auto& v, auto b, auto& l) { return BuildLoopBlock(v, format, b, l); },
            [=](auto& v, auto a, auto& l) { return ParseLoopBlock(v, format, a, l); }};
}

Codec PowerBlock(PowerLayout layout) {
    return {[=](auto& v, auto b, auto& l) { return BuildPowerBlock(v, layout, b, l); },
            [=](auto& v, auto a, auto& l) { return ParsePowerBlock(v, layout, a, l); }};
}

// Every output codec here uses 3 as the second format field and varies only the number of outputs.
Codec OutputBlock(int outputs) {
    OutputBlockFormat format = {outputs, 3};
    return {[=](auto& v, auto b, auto& l) { return BuildOutputBlock(v, format, b, l); },
            [=](auto& v, auto a, auto& l) { return ParseOutputBlock(v, format, a, l); }};
}

Codec LoopRecord(int loops) {
    return {[=](auto& v, auto b, auto& l) { return BuildLoopRecord(v, loops, b, l); },
            [=](auto& v, auto a, auto& l) { return ParseLoopRecord(v, loops, a, l); }};
}

Codec PowerRecord(bool withBattery) {
    return {[=](auto& v, auto b, auto& l) { return BuildPowerRecord(v, withBattery, b, l); },
            [=](auto& v, auto a, auto& l) { return ParsePowerRecord(v, withBattery, a, l); }};
}

Codec OutputRecord(OutputRecordFormat format) {
    return {[=](auto& v, auto b, auto& l) { return BuildOutputRecord(v, format, b, l); },
            [=](auto& v, auto a, auto& l) { return ParseOutputRecord(v, format, a, l); }};
}

// The extension type is fixed per codec entry because the parse side takes none; only the built
// record's byte 19 depends on it.
Codec ConfigRecord(ConfigRecordLayout layout, int extensionType) {
    return {
        [=](auto& v, auto b, auto& l) { return BuildConfigRecord(v, layout, extensionType, b, l); },
        [=](auto& v, auto a, auto& l) { return ParseConfigRecord(v, layout, a, l); }};
}

Codec ConfigBlock(ConfigBlockLayout layout) {
    return {[=](auto& v, auto b, auto& l) { return BuildConfigBlock(v, layout, b, l); },
            [=](auto& v, auto a, auto& l) { return ParseConfigBlock(v, layout, a, l); }};
}

Codec KeyBase(KeyBaseLayout layout) {
    return {[=](auto& v, auto b, auto& l) { return BuildKeyBase(v, layout, b, l); },
            [=](auto& v, auto a, auto& l) { return ParseKeyBase(v, layout, a, l); }};
}

// The blocks the golden files name, by the second word of their codec line.
const std::map<std::string, Codec>& Codecs() {
    // Built once, on first use. The keys are what follows the first blank of a golden file's codec
    // line, as in "PAR.LMR.01 restore".
    static const std::map<std::string, Codec> codecs = {
        {"loop-8-negated", LoopBlock({8, DelayedAlarmByte::Negated})},
        {"loop-4-negated", LoopBlock({4, DelayedAlarmByte::Negated})},
        {"loop-4-plain", LoopBlock({4, DelayedAlarmByte::Plain})},
        {"loop-8-absent", LoopBlock({8, DelayedAlarmByte::Absent})},
        {"power-three", PowerBlock(PowerLayout::ThreeChecks)},
        {"power-two", PowerBlock(PowerLayout::MainsAndVoltage)},
        {"tamper", {BuildTamperBlock, ParseTamperBlock}},
        {"output-2", OutputBlock(2)},
        {"output-3", OutputBlock(3)},
        {"output-4", OutputBlock(4)},
        {"relay", {BuildRelayBlock, ParseRelayBlock}},
        {"loop-record-8", LoopRecord(8)},
        {"loop-record-4", LoopRecord(4)},
        {"power-record-battery", PowerRecord(true)},
        {"power-record", PowerRecord(false)},
        {"tamper-record", {BuildTamperRecord, ParseTamperRecord}},
        {"output-record-3-inversion", OutputRecord({3, true})},
        {"output-record-2", OutputRecord({2, false})},
        {"channels", {BuildChannelBlock, ParseChannelBlock}},
        {"config-record-extension-0", ConfigRecord(ConfigRecordLayout::Generation2, 0)},
        {"config-record-extension-1", ConfigRecord(ConfigRecordLayout::Generation2, 1)},
        {"config-record-extension-2", ConfigRecord(ConfigRecordLayout::Generation2, 2)},
        {"l3.02-record", ConfigRecord(ConfigRecordLayout::L3_02, 0)},
        {"config-block-generation-1", ConfigBlock(ConfigBlockLayout::Generation1)},
        {"config-block-drv", ConfigBlock(ConfigBlockLayout::Drv05_02)},
        {"config-block-l3", ConfigBlock(ConfigBlockLayout::L3)},
        {"restore", {BuildRestoreBlock, ParseRestoreBlock}},
        {"keys-generation-2", KeyBase(KeyBaseLayout::Generation2)},
        {"keys-generation-1", KeyBase(KeyBaseLayout::Generation1)},
        {"ethernet-module", {EncodeEthernetModule, DecodeEthernetModule}},
        {"phone-module", {EncodePhoneModule, DecodePhoneModule}},
        {"rirovid-module", {EncodeRirovidModule, DecodeRirovidModule}},
        {"lan-ethernet", {EncodeLanModuleEthernet, DecodeLanModuleEthernet}},
        {"lan-pstn", {EncodeLanModulePstnLine, DecodeLanModulePstnLine}},
    };
    return codecs;
}

class GoldenBlock : public testing::TestWithParam<std::string> {
protected:
    // A fatal assertion here stops the test before its body runs, so the bodies never see a null
    // codec_.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(ReadGoldenFile(GetParam(), file_, error)) << error;
        // The codec line is "<model> <block>", split at the first blank. With no blank, find
        // returns npos and npos + 1 wraps to 0, so both the model and the lookup key are the whole
        // line.
        size_t blank = file_.codec.find(' ');
        model_ = file_.codec.substr(0, blank);
        auto codec = Codecs().find(file_.codec.substr(blank + 1));
        ASSERT_NE(codec, Codecs().end()) << "unknown block in " << file_.codec;
        codec_ = &codec->second;
    }

    // The model's parameters with their defaults, then the values the file sets.
    CParameterMap Store() const {
        // An unknown model gives an empty table, which the next check reports.
        CParameterMap store(ParameterTableOf(model_));
        EXPECT_FALSE(store.Values().empty()) << "unknown model " << model_;
        for (const auto& [id, value] : file_.parameters) {
            EXPECT_NE(store.Value(id), "<none>") << model_ << " has no parameter " << id;
            store.Set(id, value);
        }
        return store;
    }

    GoldenFile file_;
    std::string model_;
    const Codec* codec_ = nullptr;
};

TEST_P(GoldenBlock, BuildsTheHandWrittenBytes) {
    CParameterMap store = Store();
    // Exactly the block's size, so that a write past the block is caught by the sanitizer.
    std::vector<uint8_t> exact(file_.size, 0xCC);
    uint32_t length = 0;
    ASSERT_TRUE(codec_->build(store, exact, length));
    // A successful build must report exactly the block's size as the length.
    EXPECT_EQ(length, file_.size);
    EXPECT_EQ(exact, file_.bytes);

    // One byte short: refused, and nothing written.
    std::vector<uint8_t> small(file_.size - 1, 0xCC);
    // A sentinel length of 7 shows that a refused build leaves the length untouched.
    length = 7;
    EXPECT_FALSE(codec_->build(store, small, length));
    EXPECT_EQ(length, 7u);
    EXPECT_EQ(small, std::vector<uint8_t>(small.size(), 0xCC));
}

TEST_P(GoldenBlock, ParsesTheHandWrittenBytesBack) {
    CParameterMap store = Store();
    uint32_t length = 0;
    ASSERT_TRUE(codec_->parse(store, file_.bytes, length));
    EXPECT_EQ(length, file_.size);
    // Each parameter the file set must read back as the golden file expects after parsing, which
    // need not be the value it set. parsedBack lists further ids whose parsed values are checked.
    for (const auto& [id, value] : file_.parameters) {
        EXPECT_EQ(store.Value(id), file_.ExpectedAfterParse(id)) << "parameter " << id;
    }
    for (const auto& [id, value] : file_.parsedBack) {
        EXPECT_EQ(store.Value(id), value) << "parameter " << id;
    }
    // Only the module blocks with a channel byte report parameter 257, with their write code.
    std::vector<std::pair<int, int>> notified;
    // The file names a notify code only for blocks that report parameter 257, so every other block
    // must leave Notifications() empty.
    if (file_.notifyCode) {
        notified.emplace_back(257, *file_.notifyCode);
    }
    EXPECT_EQ(store.Notifications(), notified);

    // What was read builds the same bytes again.
    std::vector<uint8_t> again(file_.size);
    // Parsing and then building must round-trip: the values read build the hand-written bytes
    // again.
    ASSERT_TRUE(codec_->build(store, again, length));
    EXPECT_EQ(again, file_.bytes);
}

// One test per file in the golden directory, named by the file's stem, so "relay.hex" gives
// "relay".
INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenBlock,
                         testing::ValuesIn(ListGoldenFiles(PANEL_GOLDEN_DIR)),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return std::filesystem::path(info.param).stem().string();
                         });

}  // namespace
