#include <gtest/gtest.h>

#include <vector>

#include "protocol/LanPacket.h"
#include "protocol/LanPacketHelper.h"

namespace {

// Frame of the five data bytes 01 02 03 04 05 from the device, by hand: magic, length 9, version
// 16, direction 2, then the data scrambled with the frame key 0x3C5A7E91.
const std::vector<uint8_t> kGoldenFrame = {0x52, 0x56, 0x52, 0x56, 0x09, 0x00, 0x10,
                                           0x02, 0x77, 0x6F, 0x3F, 0xF4, 0x97};
const std::vector<uint8_t> kData = {1, 2, 3, 4, 5};

TEST(Frame, BuildsTheGoldenFrame) {
    CIrvakLanPacketHelper helper;
    CLanPacket packet;
    ASSERT_TRUE(packet.Assign(CLanPacket::kAnswerKind, kData.data(), 5));
    std::vector<uint8_t> out(64);
    size_t length = 0;
    ASSERT_TRUE(helper.BuildFrame(packet, 0, out.data(), out.size(), length));
    out.resize(length);
    EXPECT_EQ(out, kGoldenFrame);

    // A request goes with direction 1.
    ASSERT_TRUE(packet.Assign(CLanPacket::kRequestKind, kData.data(), 5));
    ASSERT_TRUE(helper.BuildFrame(packet, 0, out.data(), 13, length));
    EXPECT_EQ(out[7], 1);
}

TEST(Frame, ParsesTheGoldenFrame) {
    CIrvakLanPacketHelper helper;
    CLanPacket packet;
    EXPECT_EQ(helper.ParseFrame(kGoldenFrame.data(), kGoldenFrame.size(), &packet), 13);
    EXPECT_EQ(packet.GetKind(), CLanPacket::kAnswerKind);
    ASSERT_EQ(packet.GetDataLength(), 5u);
    EXPECT_EQ(std::vector<uint8_t>(packet.GetData(), packet.GetData() + 5), kData);
    EXPECT_EQ(helper.ParseFrame(kGoldenFrame.data(), kGoldenFrame.size(), nullptr), 13);
}

TEST(Frame, ParseResults) {
    CIrvakLanPacketHelper helper;
    std::vector<uint8_t> badMagic = kGoldenFrame;
    badMagic[1] = 'X';
    std::vector<uint8_t> lengthThree = {'R', 'V', 'R', 'V', 3, 0, 16, 2, 0xAA};
    std::vector<uint8_t> echo = kGoldenFrame;
    echo[7] = 1;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        long expected;
    };
    const Case cases[] = {
        {"fewer than 8 bytes", {'R', 'V', 'R', 'V', 9, 0, 16}, 0},
        {"not the magic", badMagic, -1},
        {"frame not complete", std::vector<uint8_t>(kGoldenFrame.begin(), kGoldenFrame.end() - 1),
         0},
        {"length 3", lengthThree, -1},
        {"a frame and more",
         [] {
             auto b = kGoldenFrame;
             b.push_back('R');
             return b;
         }(),
         13},
    };
    for (const Case& c : cases) {
        CLanPacket packet;
        EXPECT_EQ(helper.ParseFrame(c.bytes.data(), c.bytes.size(), &packet), c.expected) << c.name;
    }
    CLanPacket packet;
    EXPECT_EQ(helper.ParseFrame(echo.data(), echo.size(), &packet), 13);
    EXPECT_EQ(packet.GetKind(), CLanPacket::kRequestKind);
}

TEST(Frame, RefusesWhatDoesNotFitOneFrame) {
    CIrvakLanPacketHelper helper;
    std::vector<uint8_t> data(8185, 0x11);
    CLanPacket packet;
    ASSERT_TRUE(packet.Assign(CLanPacket::kRequestKind, data.data(), 8184));
    std::vector<uint8_t> out(8192, 0xEE);
    size_t length = 0;
    EXPECT_TRUE(helper.BuildFrame(packet, 0, out.data(), out.size(), length));
    EXPECT_EQ(length, 8192u);
    EXPECT_FALSE(helper.BuildFrame(packet, 1, out.data(), out.size(), length));

    ASSERT_TRUE(packet.Assign(CLanPacket::kRequestKind, data.data(), 8185));
    std::vector<uint8_t> small(8192, 0xEE);
    EXPECT_FALSE(helper.BuildFrame(packet, 0, small.data(), small.size(), length));
    EXPECT_EQ(small, std::vector<uint8_t>(8192, 0xEE));  // nothing written
    EXPECT_EQ(helper.HeaderSize(), 8u);
    EXPECT_EQ(helper.FrameCount(packet, 8192), 2u);
}

TEST(LanPacket, AssignRules) {
    CLanPacket packet;
    const uint8_t byte = 7;
    EXPECT_FALSE(packet.Assign(4, &byte, 1));
    EXPECT_FALSE(packet.Assign(2, &byte, -1));
    EXPECT_TRUE(packet.IsEmpty());
    EXPECT_EQ(packet.GetData(), nullptr);
    EXPECT_TRUE(packet.Assign(0, nullptr, 0));
    EXPECT_EQ(packet.GetDataLength(), 0u);
    CLanPacket copy;
    ASSERT_TRUE(packet.Assign(3, &byte, 1));
    ASSERT_TRUE(copy.CopyFrom(packet));
    EXPECT_EQ(copy.GetKind(), 3);
    EXPECT_EQ(copy.GetData()[0], 7);
}

}  // namespace
