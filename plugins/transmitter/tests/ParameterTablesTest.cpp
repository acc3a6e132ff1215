// A new object of every transmitter type has the groups, parameters and defaults of its model's
// table (written by hand from the tables into tests/expected), and builds the hand-written golden
// blocks of new-object defaults.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TransmitterTypes.h"
#include "base/TextHelpers.h"
#include "common/codecs/tests/GoldenFile.h"

namespace {

// Reads EXPECTED_DIR/<table>.table line by line and keeps every line that is neither empty nor
// starts with '#', in file order. A missing file yields an empty vector, because the first getline
// already fails; the caller's ASSERT_FALSE reports that case by table name.
std::vector<std::string> ReadExpectedTable(std::string_view table) {
    std::ifstream file(std::string(EXPECTED_DIR) + "/" + std::string(table) + ".table");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line[0] != '#') {
            lines.push_back(line);
        }
    }
    return lines;
}

// Pairs labels[i] with values[i] as "label=value" and joins the pairs with ';'. For example,
// labels {"Off","On"} with values {"0","1"} give "Off=0;On=1". A parameter without labels gives an
// empty string, so its rendered line ends in '|'. Each label index is also read from values.
std::string JoinChoices(const CParameterInfo& parameter) {
    std::string text;
    for (size_t i = 0; i < parameter.labels.size(); ++i) {
        text += (i == 0 ? "" : ";") + parameter.labels[i] + "=" + parameter.values[i];
    }
    return text;
}

// Renders the groups first, one "group|id|caption" line each, and then one line per parameter:
// id|groupId|commandCode|flag|value|caption|choices. The order comes straight from
// GetParameterGroups and GetParameters, so an expected table must list its lines in that same
// order.
std::vector<std::string> RenderTable(const CDevice& device) {
    std::vector<std::string> lines;
    for (const ParameterGroup& group : device.GetParameterGroups()) {
        lines.push_back("group|" + std::to_string(group.id) + "|" + group.caption);
    }
    for (const CParameter& p : device.GetParameters()) {
        const CParameterInfo& info = *p.info;
        lines.push_back(std::to_string(info.id) + "|" + std::to_string(info.groupId) + "|" +
                        std::to_string(info.commandCode) + "|" + std::to_string(info.flag) + "|" +
                        p.value + "|" + info.caption + "|" + JoinChoices(info));
    }
    return lines;
}

// Field 4 (the default) of an expected line.
std::string DefaultOf(const std::string& line) {
    // Counts fields from zero, as in RenderTable's layout. For "4353|4352|15|1|0|..." the result
    // is "0", the parameter's value.
    std::string field;
    GetField(line, '|', 4, field, false);
    return field;
}

// Runs once per entry of GetTransmitterTypes, so every type id is checked against the table file
// named in that entry.
class ParameterTableTest : public ::testing::TestWithParam<TransmitterType> {};

TEST_P(ParameterTableTest, NewObjectHasTheModelsTable) {
    const TransmitterType& type = GetParam();
    CTransmitterUnderTest device(type.typeId);
    std::vector<std::string> expected = ReadExpectedTable(type.table);
    ASSERT_FALSE(expected.empty()) << type.table;
    std::vector<std::string> actual = RenderTable(*device);
    // Compares only up to the shorter of the two lists, which keeps the indexing in bounds. A
    // length difference is reported once, by the size check after the loop.
    for (size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
        std::string wanted = expected[i];
        // The expected table file can be shared by several type ids, so this one model's differing
        // line is replaced here rather than in the file.
        if (type.typeId == "SPI.LMR.01" && wanted.starts_with("4353|")) {
            wanted = "4353|4352|15|1|0|Период, сек.|";  // LMR-01 has no test period by default
        }
        // The whole line is skipped, not just the default field, so the id, group and caption of
        // that parameter go unchecked here as well.
        if (DefaultOf(wanted) == "*") {
            continue;  // a default checked on its own
        }
        EXPECT_EQ(actual[i], wanted) << type.typeId << ", line " << i;
    }
    EXPECT_EQ(actual.size(), expected.size()) << type.typeId;
}

// A later object of the type shares the first one's table and keeps its own values.
TEST_P(ParameterTableTest, LaterObjectSharesTheTableWithItsOwnValues) {
    const TransmitterType& type = GetParam();
    CTransmitterUnderTest first(type.typeId);
    // The second object comes from the same allocator as the first, which is what lets its
    // parameters point at the same CParameterInfo records.
    std::shared_ptr<CTransmitterDevice> second = first.CreateAnother();
    ASSERT_NE(second, nullptr);
    const std::vector<std::string> firstTable = RenderTable(*first);
    EXPECT_EQ(RenderTable(*second), firstTable) << type.typeId;
    const std::vector<CParameter>& firstParameters = first->GetParameters();
    const std::vector<CParameter>& secondParameters = second->GetParameters();
    ASSERT_EQ(secondParameters.size(), firstParameters.size());
    ASSERT_FALSE(firstParameters.empty());
    for (size_t i = 0; i < firstParameters.size(); ++i) {
        // This compares pointers, not contents: both objects must refer to the very same info
        // records, not to copies.
        EXPECT_EQ(secondParameters[i].info, firstParameters[i].info) << type.typeId << " " << i;
    }

    // Uses the first parameter, which the ASSERT_FALSE above guarantees exists. After the second
    // object imports "id=changed", the first object's value and its rendered table must still be
    // what they were.
    const int32_t id = firstParameters.front().info->id;
    const std::string before = firstParameters.front().value;
    second->ImportParameters(std::to_string(id) + "=changed");
    EXPECT_EQ(second->GetParameterText(id), "changed");
    EXPECT_EQ(first->GetParameterText(id), before);
    EXPECT_EQ(RenderTable(*first), firstTable);
}

// gtest names may hold only letters, digits and underscores, so dots become underscores:
// SPI.Irvak.L3.02 becomes SPI_Irvak_L3_02.
INSTANTIATE_TEST_SUITE_P(Transmitters, ParameterTableTest,
                         ::testing::ValuesIn(GetTransmitterTypes()), [](const auto& info) {
                             std::string name(info.param.typeId);
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST(AstraTableTest, DefaultHoldsSensors5To196OfPartition1AndReceiver1) {
    CTransmitterUnderTest device("SPI.Irvak.L3.02");
    // Parameter 5889 is a comma-separated list that ends with a comma. For the count to be 192
    // (sensors 5 to 196 inclusive) and for back() to be the last number, SplitText must drop the
    // empty piece after the final comma.
    std::string table = device->GetParameterText(5889);
    std::vector<std::string> items = SplitText(table, ",");
    ASSERT_EQ(items.size(), 192u);
    EXPECT_EQ(items.front(), "16842757");  // 0x01010005: receiver 1, partition 1, sensor 5
    EXPECT_EQ(items.back(), "16842948");   // 0x010100C4: sensor 196
    EXPECT_TRUE(table.ends_with("16842948,"));
}

// One golden case: the type to build, the command code passed to BuildCommand, and the base name
// of the .hex file in GOLDEN_DIR. Several models share one golden file, so they must build
// byte-identical blocks for that code.
struct DefaultBlock {
    const char* typeId;
    int32_t writeCode;
    const char* golden;
};

// Hand-written golden blocks of new-object defaults, by model.
const DefaultBlock kDefaultBlocks[] = {
    {"SPI.Irvak.L3.02", 143, "sim143-defaults"},
    {"SPI.Irvak.L3.02", 145, "tcpip145-defaults"},
    {"SPI.Irvak.L3.02", 147, "sms147-defaults"},
    {"SPI.Irvak.L3.02", 151, "voice151-defaults"},
    {"SPI.Irvak.L3.02", 157, "interface157-off"},
    {"SPI.Irvak.W6.01", 143, "sim143-defaults"},
    {"SPI.Irvak.W6.01", 145, "tcpip145-defaults"},
    {"SPI.Irvak.W6.01", 147, "sms147-defaults"},
    {"SPI.Irvak.W6.01", 149, "data149-defaults"},
    {"SPI.Irvak.W6.01", 151, "voice151-defaults"},
    {"SPI.Irvak.W6.01", 153, "ethernet153-defaults"},
    {"SPI.Irvak.W6.01", 155, "pstn155-defaults"},
    {"SPI.Irvak.R3.03", 145, "tcpip145-defaults"},
    {"SPI.Irvak.R3.03", 149, "data149-defaults"},
    {"SPI.Irvak.R6.03", 143, "sim143-defaults"},
    {"SPI.Irvak.R6.03", 151, "voice151-defaults"},
    {"SPI.PV.02", 149, "data149pv-defaults"},
    {"SPI.PV.02", 161, "transit161-defaults"},
    {"SPI.PV.02", 55, "pvinterface55-defaults"},
    {"SPI.PV.02", 57, "connectiontimes57-defaults"},
    {"SPI.PV.01", 19, "sms19-defaults"},
    {"SPI.PV.01", 55, "pvinterface55-defaults"},
    {"SPI.PV.01", 57, "connectiontimes57-defaults"},
    {"SPI.Irvak.L3", 15, "tcpip15-defaults"},
    {"SPI.Irvak.R6", 15, "tcpip15-defaults"},
    {"SPI.Irvak.R6.02", 25, "sim25-defaults"},
    {"SPI.Irvak.R3.02", 37, "voice37-defaults"},
    {"SPI.Irvak.R6CDMA", 15, "tcpip15nosuppression-defaults"},
    {"SPI.Irvak.R6CDMA.02", 15, "tcpip15nosuppression-defaults"},
    {"SPI.Irvak.N3", 15, "tcpip15nosuppression-defaults"},
    {"SPI.Irvak.N3", 19, "sms19-defaults"},
    {"SPI.LMR.01", 15, "tcpip15lmr-defaults"},
    {"SPI.LMR.01", 25, "sim25-defaults"},
};

class DefaultBlockTest : public ::testing::TestWithParam<DefaultBlock> {};

TEST_P(DefaultBlockTest, NewObjectBuildsTheGoldenBlock) {
    const DefaultBlock& c = GetParam();
    GoldenFile golden;
    std::string error;
    ASSERT_TRUE(ReadGoldenFile(std::string(GOLDEN_DIR) + "/" + c.golden + ".hex", golden, error))
        << error;
    CTransmitterUnderTest device(c.typeId);
    // The golden file's fixture must be exactly the new object's values.
    for (const auto& [id, value] : golden.parameters) {
        EXPECT_EQ(device->GetParameterText(id), value) << c.typeId << ", parameter " << id;
    }
    // The buffer is exactly the golden size. A model that needs more room fails at BuildCommand
    // instead of passing with extra bytes.
    std::vector<uint8_t> buffer(golden.size);
    uint32_t length = 0;
    ASSERT_TRUE(device->BuildCommand(c.writeCode, buffer, length));
    EXPECT_EQ(length, golden.size);
    EXPECT_EQ(buffer, golden.bytes) << c.typeId << ", block " << c.writeCode;
}

INSTANTIATE_TEST_SUITE_P(Transmitters, DefaultBlockTest, ::testing::ValuesIn(kDefaultBlocks),
                         [](const auto& info) {
                             std::string name = info.param.typeId;
                             std::replace(name.begin(), name.end(), '.', '_');
                             // Type ids repeat in kDefaultBlocks, so the write code is appended to
                             // keep the names unique, for example SPI_Irvak_L3_02_143.
                             return name + "_" + std::to_string(info.param.writeCode);
                         });

}  // namespace
