// Every block built from parameter fixtures and compared with bytes written by hand from the
// block tables, then those bytes parsed back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "HexFixture.h"
#include "ModelTables.h"
#include "ParameterMap.h"
#include "codecs/ChannelBlock.h"
#include "codecs/FramedPanelBlocks.h"
#include "codecs/ModuleBlocks.h"
#include "codecs/PanelBlocks.h"
#include "codecs/PartitionBlocks.h"

namespace {

using namespace panel;

using BuildFn = std::function<bool(const CParameterAccess&, std::span<uint8_t>, uint32_t&)>;
using ParseFn = std::function<bool(CParameterAccess&, std::span<const uint8_t>, uint32_t&)>;

struct GoldenCase {
    const char* fixture;
    BuildFn build;
    ParseFn parse;
};

std::ostream& operator<<(std::ostream& out, const GoldenCase& c) {
    return out << c.fixture;
}

GoldenCase LoopBlock(const char* fixture, LoopBlockFormat format) {
    return {fixture, [=](auto& v, auto b, auto& l) { return BuildLoopBlock(v, format, b, l); },
            [=](auto& v, auto a, auto& l) { return ParseLoopBlock(v, format, a, l); }};
}

GoldenCase PowerBlock(const char* fixture, PowerLayout layout) {
    return {fixture, [=](auto& v, auto b, auto& l) { return BuildPowerBlock(v, layout, b, l); },
            [=](auto& v, auto a, auto& l) { return ParsePowerBlock(v, layout, a, l); }};
}

GoldenCase OutputBlock(const char* fixture, OutputBlockFormat format) {
    return {fixture, [=](auto& v, auto b, auto& l) { return BuildOutputBlock(v, format, b, l); },
            [=](auto& v, auto a, auto& l) { return ParseOutputBlock(v, format, a, l); }};
}

GoldenCase LoopRecord(const char* fixture, int loops) {
    return {fixture, [=](auto& v, auto b, auto& l) { return BuildLoopRecord(v, loops, b, l); },
            [=](auto& v, auto a, auto& l) { return ParseLoopRecord(v, loops, a, l); }};
}

GoldenCase PowerRecord(const char* fixture, bool withBattery) {
    return {fixture,
            [=](auto& v, auto b, auto& l) { return BuildPowerRecord(v, withBattery, b, l); },
            [=](auto& v, auto a, auto& l) { return ParsePowerRecord(v, withBattery, a, l); }};
}

GoldenCase OutputRecord(const char* fixture, OutputRecordFormat format) {
    return {fixture, [=](auto& v, auto b, auto& l) { return BuildOutputRecord(v, format, b, l); },
            [=](auto& v, auto a, auto& l) { return ParseOutputRecord(v, format, a, l); }};
}

GoldenCase ConfigRecord(const char* fixture, ConfigRecordLayout layout, int extensionType) {
    return {
        fixture,
        [=](auto& v, auto b, auto& l) { return BuildConfigRecord(v, layout, extensionType, b, l); },
        [=](auto& v, auto a, auto& l) { return ParseConfigRecord(v, layout, a, l); }};
}

GoldenCase ConfigBlock(const char* fixture, ConfigBlockLayout layout) {
    return {fixture, [=](auto& v, auto b, auto& l) { return BuildConfigBlock(v, layout, b, l); },
            [=](auto& v, auto a, auto& l) { return ParseConfigBlock(v, layout, a, l); }};
}

GoldenCase KeyBase(const char* fixture, KeyBaseLayout layout) {
    return {fixture,
            [=](auto& v, auto b, auto& l) {
                std::string error;
                return BuildKeyBase(v, layout, b, l, error);
            },
            [=](auto& v, auto a, auto& l) { return ParseKeyBase(v, layout, a, l); }};
}

GoldenCase Plain(const char* fixture, BuildFn build, ParseFn parse) {
    return {fixture, std::move(build), std::move(parse)};
}

const std::vector<GoldenCase>& Cases() {
    static const std::vector<GoldenCase> cases = {
        LoopBlock("pkp_r6_loop_block_new.hex", {8, DelayedAlarmByte::Negated}),
        LoopBlock("pkp_r6_loop_block.hex", {8, DelayedAlarmByte::Negated}),
        LoopBlock("pkp_l3_loop_block_new.hex", {4, DelayedAlarmByte::Plain}),
        LoopBlock("pkp_r3_02_loop_block.hex", {4, DelayedAlarmByte::Negated}),
        LoopBlock("pkp_tolb_loop_block.hex", {8, DelayedAlarmByte::Absent}),
        PowerBlock("pkp_r6_power_block.hex", PowerLayout::ThreeChecks),
        PowerBlock("pkp_n3_power_block.hex", PowerLayout::MainsAndVoltage),
        Plain("pkp_tamper_block.hex", BuildTamperBlock, ParseTamperBlock),
        OutputBlock("pkp_r6_output_block_new.hex", {3, 3}),
        OutputBlock("pkp_n3_output_block.hex", {2, 3}),
        OutputBlock("pkp_tolb_output_block_new.hex", {4, 3}),
        Plain("pkp_drv_relay_block.hex", BuildRelayBlock, ParseRelayBlock),
        Plain("pkp_drv_relay_block_inverted.hex", BuildRelayBlock, ParseRelayBlock),
        LoopRecord("pkp_w6_loop_record_new.hex", 8),
        LoopRecord("pkp_r6_03_loop_record.hex", 8),
        LoopRecord("pkp_r3_03_loop_record.hex", 4),
        PowerRecord("pkp_w6_power_record.hex", true),
        PowerRecord("pkp_l3_02_power_record.hex", false),
        Plain("pkp_tamper_record.hex", BuildTamperRecord, ParseTamperRecord),
        OutputRecord("pkp_w6_output_record_new.hex", {3, true}),
        OutputRecord("pkp_r6_03_output_record.hex", {3, true}),
        OutputRecord("pkp_l3_02_output_record.hex", {2, false}),
        Plain("pkp_tolb_channel_block_new.hex", BuildChannelBlock, ParseChannelBlock),
        Plain("pkp_tolb_channel_block.hex", BuildChannelBlock, ParseChannelBlock),
        ConfigRecord("par_gen2_record_new.hex", ConfigRecordLayout::Generation2, 0),
        ConfigRecord("par_gen2_record.hex", ConfigRecordLayout::Generation2, 2),
        ConfigRecord("par_w6_record_new.hex", ConfigRecordLayout::Generation2, 1),
        ConfigRecord("par_l3_02_record.hex", ConfigRecordLayout::L3_02, 0),
        ConfigBlock("par_gen1_block.hex", ConfigBlockLayout::Generation1),
        ConfigBlock("par_drv_block.hex", ConfigBlockLayout::Drv05_02),
        ConfigBlock("par_l3_block.hex", ConfigBlockLayout::L3),
        Plain("par_lmr_restore_block_new.hex", BuildRestoreBlock, ParseRestoreBlock),
        KeyBase("par_gen2_key_base.hex", KeyBaseLayout::Generation2),
        KeyBase("par_gen1_key_base.hex", KeyBaseLayout::Generation1),
        Plain("ext_ethernet_block_new.hex", EncodeEthernetModule, DecodeEthernetModule),
        Plain("ext_ethernet_block.hex", EncodeEthernetModule, DecodeEthernetModule),
        Plain("ext_px_block_new.hex", EncodePhoneModule, DecodePhoneModule),
        Plain("ext_px_block.hex", EncodePhoneModule, DecodePhoneModule),
        Plain("ext_vr01_block.hex", EncodeRirovidModule, DecodeRirovidModule),
        Plain("ext_ln01_ethernet_block.hex", EncodeLanModuleEthernet, DecodeLanModuleEthernet),
        Plain("ext_ln01_pstn_block.hex", EncodeLanModulePstnLine, DecodeLanModulePstnLine),
    };
    return cases;
}

CParameterMap StoreOf(const HexFixture& fixture) {
    CParameterMap store(ParameterTableOf(fixture.model));
    EXPECT_FALSE(store.Values().empty()) << "unknown model " << fixture.model;
    for (const auto& [id, value] : fixture.sets) {
        EXPECT_NE(store.Value(id), "<none>") << fixture.model << " has no parameter " << id;
        store.Set(id, value);
    }
    return store;
}

class GoldenBlock : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenBlock, BuildsTheHandWrittenBytes) {
    HexFixture fixture = LoadHexFixture(GetParam().fixture);
    ASSERT_FALSE(fixture.bytes.empty());
    CParameterMap store = StoreOf(fixture);

    std::vector<uint8_t> exact(fixture.bytes.size(), 0xCC);
    uint32_t length = 0;
    ASSERT_TRUE(GetParam().build(store, exact, length));
    EXPECT_EQ(length, fixture.bytes.size());
    EXPECT_EQ(exact, fixture.bytes);

    // One byte short: refused, and nothing written.
    std::vector<uint8_t> small(fixture.bytes.size() - 1, 0xCC);
    length = 7;
    EXPECT_FALSE(GetParam().build(store, small, length));
    EXPECT_EQ(length, 7u);
    EXPECT_EQ(small, std::vector<uint8_t>(small.size(), 0xCC));
}

TEST_P(GoldenBlock, ParsesTheHandWrittenBytesBack) {
    HexFixture fixture = LoadHexFixture(GetParam().fixture);
    ASSERT_FALSE(fixture.bytes.empty());
    CParameterMap store = StoreOf(fixture);

    uint32_t length = 0;
    ASSERT_TRUE(GetParam().parse(store, fixture.bytes, length));
    EXPECT_EQ(length, fixture.bytes.size());
    for (const auto& [id, value] : fixture.expects) {
        EXPECT_EQ(store.Value(id), value) << "parameter " << id;
    }

    // What was read builds the same bytes again.
    std::vector<uint8_t> again(fixture.bytes.size());
    ASSERT_TRUE(GetParam().build(store, again, length));
    EXPECT_EQ(again, fixture.bytes);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenBlock, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<GoldenCase>& info) {
                             std::string name = info.param.fixture;
                             name = name.substr(0, name.find('.'));
                             return name;
                         });

}  // namespace
