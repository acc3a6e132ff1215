/*
 * Creates plug-in device objects in a store of its own, through a headless device helper, and
 * turns them into test data: HeldBlocks builds the block of each write command from imported
 * parameters, ModelOf reports a type's code, and ParameterAfterRead feeds a block back as a read
 * answer and returns one parameter. Failures are recorded as non-fatal test expectations, and the
 * methods then return an empty result or -1.
 */
#include "PluginBench.h"

#include <gtest/gtest.h>

#include "jobs/CommandProcessor.h"

namespace uitest {

namespace {
constexpr size_t kBlockRoom = 8192;
}  // namespace

// helper_ is declared after folder_ and ui_, so both exist when it is built here.
CPluginBench::CPluginBench() : helper_(ui_, {folder_.Path(), IRVAK_PLUGIN_DIR, folder_.Path()}) {
    EXPECT_TRUE(helper_.LoadStore());
}

Blocks CPluginBench::HeldBlocks(const std::string& typeId, const std::string& parameters) {
    CDeviceObject* object = New(typeId);
    if (object == nullptr) {
        return {};
    }
    EXPECT_TRUE(object->ImportParameters(parameters));
    std::vector<int32_t> codes;
    EXPECT_TRUE(object->GetCommandCodes(CCommandProcessor::kWriteMask, codes));
    Blocks blocks;
    for (int32_t code : codes) {
        // Built into a fixed room, then trimmed to the length the plug-in reports.
        std::vector<uint8_t> block(kBlockRoom);
        uint32_t length = 0;
        EXPECT_TRUE(object->BuildCommand(code, block.data(), kBlockRoom, length)) << code;
        block.resize(length);
        // Filed under the read code after it: write code 147 gives key 148.
        blocks[code + 1] = block;
    }
    return blocks;
}

int CPluginBench::ModelOf(const std::string& typeId) {
    CDeviceObject* object = New(typeId);
    return object != nullptr ? static_cast<int>(object->GetTypeCode()) : -1;
}

std::string CPluginBench::ParameterAfterRead(const std::string& typeId, int32_t readCode,
                                             std::vector<uint8_t> block, int32_t id) {
    CDeviceObject* object = New(typeId);
    if (object == nullptr) {
        return {};
    }
    uint32_t accepted = 0;
    const auto size = static_cast<uint32_t>(block.size());
    EXPECT_TRUE(object->AcceptAnswer(readCode, block.data(), size, accepted));
    // The whole block must be consumed, not only a prefix.
    EXPECT_EQ(accepted, size);
    std::string value;
    EXPECT_TRUE(object->GetParameterValue(id, value));
    return value;
}

CDeviceObject* CPluginBench::New(const std::string& typeId) {
    CDeviceObject* object = helper_.CreateObject(-1, typeId, nullptr);
    EXPECT_NE(object, nullptr) << typeId;
    return object;
}

}  // namespace uitest
