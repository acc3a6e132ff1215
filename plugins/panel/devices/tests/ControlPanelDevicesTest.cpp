/*
 * Tests the control-panel device class through the fixture's recording host. The adjust query
 * should move the first loop number into a free window among the sibling panels. The integer-list
 * and output-record queries are checked against their buffer-size limits. The last tests cover the
 * command codes each model builds or refuses, and each model's command table. Every case makes a
 * fresh object under a type id, so no state carries over between cases.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DeviceFixture.h"
#include "panel/devices/ControlPanelDevices.h"

namespace {

using Panel = CDeviceFixture<CControlPanelDevice>;

std::vector<int32_t> Range(int first, int last) {
    std::vector<int32_t> numbers;
    for (int n = first; n <= last; ++n) {
        numbers.push_back(n);
    }
    return numbers;
}

// Reads only the whole integers the query reported. Bytes past outputLength keep the fixture's
// 0xCC fill and are not read.
std::vector<int32_t> OutputInts(const QueryCall& call) {
    std::vector<int32_t> values(call.query.outputLength / 4);
    if (!values.empty()) {
        std::memcpy(values.data(), call.output.data(), values.size() * 4);
    }
    return values;
}

TEST(PanelQueries, TakeTheLowestFreeLoopWindow) {
    Panel panel("PKP.Irvak.R6");
    // Sibling loops are 0 to 7 and 10. R6 has eight loops, as its 32-byte case below shows. A
    // window starting at 8 would overlap 10, so 11 is the lowest free start.
    std::vector<int32_t> siblings = Range(0, 7);
    siblings.push_back(10);
    panel.Host().Answer(kHostCodeSiblingLoops, IntBytes(siblings));
    QueryCall call(kPluginQueryAdjust, -1);
    EXPECT_TRUE(panel->Query(call.query));
    EXPECT_EQ(panel->GetParameterText(258), "11");

    // The panel asked with its object ID, and told the program of the change (258 belongs to no
    // command: -1).
    auto asks = panel.Host().CallsOf(kHostCodeSiblingLoops);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].input, IntBytes({12}));
    auto notes = panel.Host().CallsOf(kHostCodeParameterChanged);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].input, IntBytes({12, -1}));
}

TEST(PanelQueries, NoFreeWindowLeavesTheFirstLoopNumber) {
    Panel panel("PKP.Irvak.R3.02");  // four loops
    std::vector<int32_t> siblings;
    // Any four consecutive numbers contain a multiple of four, so no four-loop window is free. The
    // first loop number keeps its 40 and no change notice is sent.
    for (int n = 0; n < 255; n += 4) {
        siblings.push_back(n);
    }
    panel.Host().Answer(kHostCodeSiblingLoops, IntBytes(siblings));
    panel->SetParameterText(258, "40");
    QueryCall call(kPluginQueryAdjust, -1);
    EXPECT_TRUE(panel->Query(call.query));
    EXPECT_EQ(panel->GetParameterText(258), "40");
    EXPECT_TRUE(panel.Host().CallsOf(kHostCodeParameterChanged).empty());
}

TEST(PanelQueries, WithoutAnAnswerEveryWindowIsFree) {
    Panel panel("PKP.Irvak.N3");
    panel->SetParameterText(258, "40");
    // No answer is registered, so the host refuses the code and the panel counts no siblings. The
    // first window, 0, is taken.
    QueryCall call(kPluginQueryAdjust, -1);
    EXPECT_TRUE(panel->Query(call.query));
    EXPECT_EQ(panel->GetParameterText(258), "0");
}

TEST(PanelQueries, HostAnswerIsReadOnlyAsFarAsItGoes) {
    Panel panel("PKP.Irvak.R6");
    // Two whole numbers and a stray byte; the host claims more than its buffer holds.
    std::vector<uint8_t> answer = IntBytes({0, 8});
    answer.push_back(0x10);
    // Nine bytes are given with a reported length of 5000; the callback copies only the nine.
    panel.Host().Answer(kHostCodeSiblingLoops, answer, 5000);
    std::vector<int> numbers;
    EXPECT_TRUE(panel->CollectSiblingLoopNumbers(numbers));
    EXPECT_EQ(numbers[0], 0);
    EXPECT_EQ(numbers[1], 8);
    // What lies behind the answer in the 4096-byte buffer is zeros, never foreign memory.
    for (size_t i = 3; i < numbers.size(); ++i) {
        ASSERT_EQ(numbers[i], 0) << i;
    }
    EXPECT_LE(numbers.size(), 1024u);
}

TEST(PanelQueries, LoopNumbersNeedRoomForTheWholeList) {
    struct Case {
        const char* typeId;
        int size;
        bool answered;
        std::vector<int32_t> numbers;
    } cases[] = {
        {"PKP.Irvak.R6", 31, false, {}},
        {"PKP.Irvak.R6", 32, true, Range(5, 12)},
        {"PKP.Irvak.R3.03", 15, false, {}},
        {"PKP.Irvak.R3.03", 16, true, Range(5, 8)},
        {"PKP.LMR.01", 15, false, {}},
        {"PKP.LMR.01", 16, true, {}},  // reports no loop numbers
        {"PKP.TOLB", 31, false, {}},
        {"PKP.TOLB", 32, true, {}},
        {"PKP.PV.01", 32, true, {}},
        {"PKP.Irvak.R6", -1, false, {}},
    };
    for (const Case& c : cases) {
        Panel panel(c.typeId);
        panel->SetParameterText(258, "5");
        QueryCall call(kPluginQueryIntList, c.size);
        EXPECT_EQ(panel->Query(call.query), c.answered) << c.typeId << " " << c.size;
        if (c.answered) {
            EXPECT_EQ(OutputInts(call), c.numbers) << c.typeId;
            // outputLength counts only the numbers written, not the whole buffer.
            EXPECT_EQ(call.query.outputLength, 4 * c.numbers.size());
        }
    }
}

TEST(PanelQueries, RemotelySwitchedOutputs) {
    Panel panel("PKP.Irvak.R6.02");
    // Only this one output parameter is set, so a single record comes back, numbered 1 counting
    // from zero.
    panel->SetParameterText(1026, "0;3;60;");
    QueryCall tooSmall(kPluginQueryOutputRecords, 39);
    // Preset so the check below can see that a refused query leaves the length untouched.
    tooSmall.query.outputLength = 77;
    EXPECT_FALSE(panel->Query(tooSmall.query));
    EXPECT_EQ(tooSmall.query.outputLength, 77u);  // a refused query leaves the length alone

    QueryCall call(kPluginQueryOutputRecords, 40);
    ASSERT_TRUE(panel->Query(call.query));
    ASSERT_EQ(call.query.outputLength, 40u);
    std::vector<uint8_t> expected(40, 0);
    expected[2] = 1;    // output index: "D" is output 2
    expected[8] = 'D';  // name, zero-padded
    EXPECT_EQ(std::vector<uint8_t>(call.output.begin(), call.output.begin() + 40), expected);
}

TEST(PanelQueries, OutputsByModel) {
    struct Case {
        const char* typeId;
        std::vector<std::string> names;  // the outputs reported when every strategy is 3
    } cases[] = {
        {"PKP.Irvak.N3", {"R", "L"}}, {"PKP.Irvak.W6.01", {"R", "D", "L"}},
        {"PKP.Irvak.L3", {}},         {"PKP.Irvak.L3.02", {}},
        {"PKP.LMR.01", {}},           {"PKP.PV.02", {}},
    };
    for (const Case& c : cases) {
        Panel panel(c.typeId);
        for (int id = 1025; id <= 1027; ++id) {
            // All three output parameters are set, so every output a model has is reported. Models
            // with fewer outputs list fewer names.
            panel->SetParameterText(id, "0;3;0;");
        }
        QueryCall call(kPluginQueryOutputRecords);
        ASSERT_TRUE(panel->Query(call.query)) << c.typeId;
        ASSERT_EQ(call.query.outputLength, 40 * c.names.size()) << c.typeId;
        for (size_t k = 0; k < c.names.size(); ++k) {
            // Byte 2 of each 40-byte record is the output's number counting from zero; the name
            // starts at byte 8.
            EXPECT_EQ(call.output[40 * k + 2], k);
            EXPECT_STREQ(reinterpret_cast<const char*>(&call.output[40 * k + 8]),
                         c.names[k].c_str());
        }
    }
}

TEST(PanelQueries, AnalogueChannelPanelReportsAllFourOutputs) {
    Panel panel("PKP.TOLB");
    // Four 40-byte records need 160 bytes, so 159 is refused.
    QueryCall tooSmall(kPluginQueryOutputRecords, 159);
    EXPECT_FALSE(panel->Query(tooSmall.query));
    QueryCall call(kPluginQueryOutputRecords, 160);
    ASSERT_TRUE(panel->Query(call.query));
    EXPECT_EQ(call.query.outputLength, 160u);
    // Record 3 starts at byte 120, so its number sits at 122 and its name at 128.
    EXPECT_EQ(call.output[120 + 2], 3);
    EXPECT_STREQ(reinterpret_cast<const char*>(&call.output[128]), "Выход 4");

    panel->SetParameterText(258, "7");
    QueryCall adjust(kPluginQueryAdjust, -1);
    EXPECT_TRUE(panel->Query(adjust.query));  // changes nothing
    EXPECT_EQ(panel->GetParameterText(258), "7");
    // Not even the sibling question is asked.
    EXPECT_TRUE(panel.Host().Calls().empty());
}

// The codes each model answers, and the size of what it builds.
TEST(PanelCommands, CodesAnsweredByModel) {
    struct Case {
        const char* typeId;
        int32_t code;
        uint32_t size;  // 0: refused
    } cases[] = {
        {"PKP.Irvak.R6", 1, 20},      {"PKP.Irvak.R3.02", 1, 12},    {"PKP.Irvak.R6", 3, 3},
        {"PKP.Irvak.R6", 7, 12},      {"PKP.Irvak.R6", 9, 1},        {"PKP.Irvak.R6", 73, 0},
        {"PKP.DRV.05.02", 73, 4},     {"PKP.DRV.05.02", 3, 3},       {"PKP.Irvak.L3", 7, 8},
        {"PKP.LMR.01", 1, 12},        {"PKP.PV.01", 1, 0},           {"PKP.Irvak.W6.01", 1, 0},
        {"PKP.Irvak.W6.01", 135, 64}, {"PKP.Irvak.W6.01", 131, 208}, {"PKP.Irvak.L3.02", 131, 208},
        {"PKP.Irvak.L3.02", 137, 16}, {"PKP.TOLB", 81, 104},         {"PKP.TOLB", 1, 19},
        {"PKP.TOLB", 7, 16},          {"PKP.TOLB", 135, 0},
    };
    for (const Case& c : cases) {
        Panel panel(c.typeId);
        std::vector<uint8_t> buffer(8192);
        // length starts at 99, so a build that left it untouched would show up. The 8192-byte
        // buffer fits the largest block, 208 bytes.
        uint32_t length = 99;
        EXPECT_EQ(panel->BuildCommand(c.code, buffer, length), c.size != 0)
            << c.typeId << " " << c.code;
        if (c.size != 0) {
            EXPECT_EQ(length, c.size) << c.typeId << " " << c.code;
        }
    }
}

TEST(PanelCommands, ReadCommandsCarryNoDataAndWriteAnswersNothing) {
    Panel panel("PKP.Irvak.R3.02");
    panel->SetParameterText(263, "1;1;;;");
    std::vector<uint8_t> buffer(8192, 0);
    uint32_t length = 99;
    // Code 2 is a read, so its request carries nothing and the length is set to zero.
    EXPECT_TRUE(panel->BuildCommand(2, buffer, length));
    EXPECT_EQ(length, 0u);

    std::vector<uint8_t> answer(12, 0);
    answer[3] = 1;
    // The 12-byte answer is taken into 259, while 263, set above, keeps its value.
    EXPECT_TRUE(panel->AcceptAnswer(2, answer, length));
    EXPECT_EQ(length, 12u);
    EXPECT_EQ(panel->GetParameterText(259), "1;0;;;");
    EXPECT_EQ(panel->GetParameterText(263), "1;1;;;");

    EXPECT_TRUE(panel->AcceptAnswer(1, answer, length));  // the answer of a write
    EXPECT_EQ(length, 0u);
}

TEST(PanelModels, AClassMakesNoObjectForATypeIdWithoutItsModel) {
    TDeviceAllocator<CControlPanelDevice> panels("PKP.UNKNOWN");
    // Create returns -1 when the type id has no row in the class's models. That includes a
    // partition type id given to the panel class.
    EXPECT_EQ(panels.Create(), -1);
    TDeviceAllocator<CControlPanelDevice> partitionAsPanel("PAR.Irvak.R6");
    EXPECT_EQ(partitionAsPanel.Create(), -1);
}

TEST(PanelCommands, TablesByModel) {
    // Codes are listed in write and read pairs, in the model's table order. LMR's list is empty,
    // and R6 has no name table.
    EXPECT_EQ(Panel("PKP.Irvak.R6")->ListCommandCodes(0), "1,2,3,4,9,10,7,8,");
    EXPECT_EQ(Panel("PKP.DRV.05.02")->ListCommandCodes(2), "1,9,7,73,");
    EXPECT_EQ(Panel("PKP.Irvak.L3")->ListCommandCodes(1), "2,4,");
    EXPECT_EQ(Panel("PKP.Irvak.R6.03")->ListCommandCodes(0), "135,136,133,134,137,138,131,132,");
    EXPECT_EQ(Panel("PKP.Irvak.L3.02")->ListCommandCodes(0), "135,136,133,134,");
    EXPECT_EQ(Panel("PKP.TOLB")->ListCommandCodes(0), "81,82,");
    EXPECT_EQ(Panel("PKP.LMR.01")->ListCommandCodes(0), "");
    EXPECT_EQ(Panel("PKP.Irvak.R6")->ListNames(), "");
}

}  // namespace
