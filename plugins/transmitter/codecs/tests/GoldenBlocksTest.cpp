// Every block built from the parameter fixture of a hand-written golden file must equal the file's
// bytes, and the file's bytes parsed into a fresh table must give back the fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "base/TextHelpers.h"
#include "common/codecs/ChannelBits.h"
#include "common/codecs/tests/GoldenFile.h"
#include "common/codecs/tests/ParameterMap.h"
#include "transmitter/codecs/TransmitterBlocks.h"

using namespace BlockCodecs;
using namespace SpiCodecs;

namespace {

// Encoding gets the whole golden file because the password and the default SIM PIN come from it
// rather than from the parameters; decode is empty for blocks that are only written.
struct Codec {
    std::function<bool(const GoldenFile&, const CParameterMap&, std::span<uint8_t>, uint32_t*)>
        encode;
    std::function<void(CParameterMap&, std::span<const uint8_t>, uint32_t*)> decode;
};

// A block as a transmitter exchanges it: the block engine over the block's layout, built with the
// default SIM PIN that the program's configuration hands over (the file's, else the built-in one).
Codec Layout(const BlockLayout& layout) {
    return {[layout](const GoldenFile& file, const CParameterMap& params, std::span<uint8_t> out,
                     uint32_t* length) {
                // A file without a default PIN falls back to kDefaultSimPin.
                std::string defaultPin = file.defaultPin.value_or(std::string(kDefaultSimPin));
                return EncodeBlock(layout, params, out, length, {.defaultSimPin = defaultPin});
            },
            [layout](CParameterMap& params, std::span<const uint8_t> answer, uint32_t* length) {
                DecodeBlock(layout, params, answer, length);
            }};
}

// Password codecs ignore the parameter map and read the file's password, an empty one when it has
// none.
Codec Password(PasswordBlock block) {
    return {[block](const GoldenFile& file, const CParameterMap&, std::span<uint8_t> out,
                    uint32_t* length) {
                return EncodePassword(block, file.password.value_or(""), out, length);
            },
            nullptr};
}

const std::map<std::string, Codec>& Codecs() {
    // Built once on first use; SetUp looks up each file's codec name here, so a file naming a
    // codec absent from this map fails.
    static const std::map<std::string, Codec> codecs = {
        {"password141", Password(PasswordBlock::k141)},
        {"password13", Password(PasswordBlock::k13)},
        {"sim143", Layout(GetLayout(SimBlock::k143))},
        {"sim25", Layout(GetLayout(SimBlock::k25))},
        {"sim25pv", Layout(GetLayout(SimBlock::k25Pv))},
        {"tcpip145", Layout(GetLayout(TcpIpBlock::k145))},
        {"tcpip145pv", Layout(GetLayout(TcpIpBlock::k145Pv))},
        {"tcpip15", Layout(GetLayout(TcpIpBlock::k15))},
        {"tcpip15nosuppression", Layout(GetLayout(TcpIpBlock::k15WithoutSuppression))},
        {"tcpip15lmr", Layout(GetLayout(TcpIpBlock::k15Lmr))},
        {"sms147", Layout(GetLayout(SmsBlock::k147))},
        {"sms19", Layout(GetLayout(SmsBlock::k19))},
        {"data149", Layout(GetLayout(DataBlock::k149))},
        {"data149pv", Layout(GetLayout(DataBlock::k149Pv))},
        {"data149noprotocol", Layout(GetLayout(DataBlock::k149WithoutProtocol))},
        {"data17", Layout(GetLayout(DataBlock::k17))},
        {"voice151", Layout(GetLayout(VoiceBlock::k151))},
        {"voice37", Layout(GetLayout(VoiceBlock::k37))},
        {"dtmfgsm21", Layout(GetDtmfGsmLayout())},
        {"dtmfpstn23", Layout(GetDtmfPstnLayout())},
        {"ethernet153", Layout(GetEthernetLayout(kEthernetChannelBit))},
        {"ethernet153module", Layout(GetEthernetLayout(0))},
        {"pstn155", Layout(GetPstnLineLayout(kPstnLineChannelBit))},
        {"pstn155module", Layout(GetPstnLineLayout(1))},
        {"interface157", Layout(GetInterfaceLayout())},
        {"pvinterface55", Layout(GetPvInterfaceLayout())},
        {"connectiontimes57", Layout(GetConnectionTimesLayout())},
        {"transit161", Layout(GetTransitLayout())},
    };
    return codecs;
}

// Seeded before parsing so a value the parse leaves alone stays visible, and so ignored parameters
// can be checked as untouched.
const char kUnset[] = "<not parsed>";

// Comparing hex dumps rather than byte vectors makes a failure print both blocks in readable rows.
std::string Hex(std::span<const uint8_t> bytes) {
    std::string text;
    FormatHexDump(text, bytes.data(), bytes.size(), 49);
    return text;
}

class GoldenBlockTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string error;
        // An unreadable file or unknown codec stops the test in SetUp; codec_ then points into the
        // static map, which outlives every test.
        ASSERT_TRUE(ReadGoldenFile(GetParam(), file_, error)) << error;
        auto codec = Codecs().find(file_.codec);
        ASSERT_NE(codec, Codecs().end()) << "unknown codec " << file_.codec;
        codec_ = &codec->second;
    }

    GoldenFile file_;
    const Codec* codec_ = nullptr;
};

TEST_P(GoldenBlockTest, BuildsTheGoldenBytes) {
    CParameterMap params;
    for (const auto& [id, value] : file_.parameters) {
        params.values[id] = value;
    }
    // The buffer is exactly the block size, so a write past the block is caught by the sanitizer.
    std::vector<uint8_t> buffer(file_.size, 0x5A);
    uint32_t length = 0;
    // Because the buffer starts as 0x5A, any byte the codec leaves unwritten shows in the hex
    // comparison instead of passing as zero.
    ASSERT_TRUE(codec_->encode(file_, params, buffer, &length));
    EXPECT_EQ(length, file_.size);
    EXPECT_EQ(Hex(buffer), Hex(file_.bytes));
    // Building must leave the notification list empty.
    EXPECT_TRUE(params.notifications.empty());
}

TEST_P(GoldenBlockTest, RefusesABufferOneByteShort) {
    CParameterMap params;
    for (const auto& [id, value] : file_.parameters) {
        params.values[id] = value;
    }
    // One byte short of the block: encode must fail, leave *length at 77 and write no byte of the
    // buffer.
    std::vector<uint8_t> buffer(file_.size - 1, 0x5A);
    uint32_t length = 77;
    EXPECT_FALSE(codec_->encode(file_, params, buffer, &length));
    EXPECT_EQ(length, 77u);
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0x5A), static_cast<long>(buffer.size()));
}

// The blocks that are also read back (every block but the write-only password blocks).
class GoldenParseTest : public GoldenBlockTest {};

TEST_P(GoldenParseTest, ParsesTheGoldenBytesBack) {
    // A golden file for a write-only codec would stop here, since its decode is empty.
    ASSERT_TRUE(codec_->decode) << file_.codec << " has no read code";
    CParameterMap params;
    for (const auto& [id, value] : file_.parameters) {
        params.values[id] = kUnset;
    }
    // Set after the loop so 257 starts at 0 even when the fixture lists it, giving the channel
    // byte a known value to change.
    params.values[kActiveChannelsParameter] = "0";
    std::vector<uint8_t> answer = file_.bytes;
    uint32_t length = 0;
    codec_->decode(params, answer, &length);
    EXPECT_EQ(length, file_.size);
    for (const auto& [id, value] : file_.parameters) {
        // Parameters the file marks as ignored must still hold kUnset; every other one must hold
        // the value the file expects after parsing.
        std::string expected = file_.ignored.count(id) != 0 ? kUnset : file_.ExpectedAfterParse(id);
        EXPECT_EQ(params.values[id], expected) << "parameter " << id;
    }
    EXPECT_TRUE(params.unknownWrites.empty());
    // A file with a notify code expects exactly one notification of 257 with that code; any other
    // file expects none.
    if (file_.notifyCode) {
        ASSERT_EQ(params.notifications.size(), 1u);
        EXPECT_EQ(params.notifications[0],
                  std::make_pair(kActiveChannelsParameter, *file_.notifyCode));
    } else {
        EXPECT_TRUE(params.notifications.empty());
    }
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
    // The name is the file's stem with each non-alphanumeric character turned into an underscore,
    // since gtest accepts only letters, digits and underscores in parameter names; sim-143 becomes
    // sim_143.
    std::string name = std::filesystem::path(info.param).stem().string();
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
    return name;
}

std::vector<std::string> ReadBackFiles() {
    std::vector<std::string> files = ListGoldenFiles(GOLDEN_DIR);
    // Files whose stem starts with "password" are skipped, because those blocks are only written.
    std::erase_if(files, [](const std::string& path) {
        return std::filesystem::path(path).stem().string().starts_with("password");
    });
    return files;
}

// Every golden file is built and tried against a short buffer; only the read-back files are
// parsed.
INSTANTIATE_TEST_SUITE_P(Blocks, GoldenBlockTest, ::testing::ValuesIn(ListGoldenFiles(GOLDEN_DIR)),
                         TestName);
INSTANTIATE_TEST_SUITE_P(Blocks, GoldenParseTest, ::testing::ValuesIn(ReadBackFiles()), TestName);

}  // namespace
