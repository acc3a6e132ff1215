/*
 * Checks CIrvakLanPacketHelper's frame building and parsing against frames worked out by hand, and
 * checks CLanPacket's assignment rules. A frame is an 8-byte header (magic, a two-byte
 * little-endian length, version, direction) followed by the packet data scrambled with the frame
 * key. BuildFrame writes a frame either from a CLanPacket or from a FrameData whose body may carry
 * its own session key, and ParseFrame reads a frame back into a CLanPacket. ParseFrame returns the
 * bytes it consumed, 0 when more bytes are needed, and -1 for bytes that are not a frame, such as
 * a wrong magic.
 */
#include <gtest/gtest.h>

#include <vector>

#include "protocol/LanPacket.h"
#include "protocol/LanPacketHelper.h"
#include "protocol/Scrambler.h"

namespace {

// Frame of the five data bytes 01 02 03 04 05 from the device, by hand: magic, length 9, version
// 16, direction 2, then the data scrambled with the frame key 0x3C5A7E91.
const std::vector<uint8_t> kGoldenFrame = {0x52, 0x56, 0x52, 0x56, 0x09, 0x00, 0x10,
                                           0x02, 0x77, 0x6F, 0x3F, 0xF4, 0x97};
// The golden frame's length 9 counts everything after the magic: two length bytes, the version,
// the direction and these five data bytes. So the whole frame is 4 + 9 = 13 bytes.
const std::vector<uint8_t> kData = {1, 2, 3, 4, 5};

TEST(Frame, BuildsTheGoldenFrame) {
    CIrvakLanPacketHelper helper;
    CLanPacket packet;
    // kAnswerKind goes out with direction 2, the direction of the golden frame.
    ASSERT_TRUE(packet.Assign(CLanPacket::kAnswerKind, kData.data(), 5));
    std::vector<uint8_t> out(64);
    size_t length = 0;
    ASSERT_TRUE(helper.BuildFrame(packet, 0, out.data(), out.size(), length));
    out.resize(length);
    EXPECT_EQ(out, kGoldenFrame);

    // A request goes with direction 1.
    ASSERT_TRUE(packet.Assign(CLanPacket::kRequestKind, kData.data(), 5));
    // A capacity of 13 is exactly the frame's size, and that is enough.
    ASSERT_TRUE(helper.BuildFrame(packet, 0, out.data(), 13, length));
    EXPECT_EQ(out[7], 1);
}

TEST(Frame, BuildsAFrameWhoseBodyIsSealedInTheSamePass) {
    // A request's header and its payload still to be scrambled with the session key 0x12345678;
    // worked out from the rule: the payload 34 12 09 00 0E 00 FF becomes DE 69 7A C9 36 BD CB,
    // and the frame key then scrambles header and payload as one run.
    const std::vector<uint8_t> head = {0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF};
    // The 10 header bytes plus these 7 payload bytes make 17 data bytes, so the length field is 17
    // + 4 = 21 (0x15) and the frame is 8 + 17 = 25 bytes.
    const std::vector<uint8_t> body = {0x34, 0x12, 0x09, 0x00, 0x0E, 0x00, 0xFF};
    const std::vector<uint8_t> expected = {0x52, 0x56, 0x52, 0x56, 0x15, 0x00, 0x10, 0x01, 0x77,
                                           0x6F, 0x3F, 0xF4, 0x92, 0x0E, 0xDA, 0x8F, 0x0B, 0x3A,
                                           0x99, 0xFD, 0x2E, 0x60, 0x55, 0xD8, 0xAC};
    CIrvakLanPacketHelper helper;
    FrameData data;
    data.kind = CLanPacket::kRequestKind;
    data.head = head;
    data.body = body;
    // With bodyKey set, only the body is first scrambled with it; the frame key then covers head
    // and body together, so the head sits under the frame key alone.
    data.bodyKey = 0x12345678;
    std::vector<uint8_t> out(64);
    size_t length = 0;
    ASSERT_TRUE(helper.BuildFrame(data, out.data(), out.size(), length));
    out.resize(length);
    EXPECT_EQ(out, expected);

    // The same bytes as sealing the payload first and framing header and payload after.
    std::vector<uint8_t> sealed = body;
    // ScrambleBytes works in place and takes a 16-bit length.
    ScrambleBytes(static_cast<uint16_t>(sealed.size()), sealed.data(), 0x12345678);
    std::vector<uint8_t> whole = head;
    whole.insert(whole.end(), sealed.begin(), sealed.end());
    CLanPacket packet;
    ASSERT_TRUE(
        packet.Assign(CLanPacket::kRequestKind, whole.data(), static_cast<long>(whole.size())));
    std::vector<uint8_t> twoPasses(64);
    ASSERT_TRUE(helper.BuildFrame(packet, 0, twoPasses.data(), twoPasses.size(), length));
    twoPasses.resize(length);
    EXPECT_EQ(twoPasses, expected);

    // Without a key the body goes as it is, and a frame that does not fit is refused.
    data.bodyKey.reset();
    // With the key reset, the body enters the frame as it is.
    ASSERT_TRUE(helper.BuildFrame(data, out.data(), 64, length));
    CLanPacket parsed;
    // The direction byte is set to kFromDevice before parsing. ParseFrame removes the frame key,
    // which leaves head and body in the clear.
    out[7] = CIrvakLanPacketHelper::kFromDevice;
    ASSERT_EQ(helper.ParseFrame(out.data(), length, &parsed), static_cast<long>(length));
    // Data bytes 10 through 16 are the body, unchanged because no session key was applied.
    EXPECT_EQ(std::vector<uint8_t>(parsed.GetData() + head.size(), parsed.GetData() + 17), body);
    // A capacity one byte short of the 25-byte frame makes BuildFrame fail.
    EXPECT_FALSE(helper.BuildFrame(data, out.data(), length - 1, length));
}

TEST(Frame, ParsesTheGoldenFrame) {
    CIrvakLanPacketHelper helper;
    CLanPacket packet;
    EXPECT_EQ(helper.ParseFrame(kGoldenFrame.data(), kGoldenFrame.size(), &packet), 13);
    EXPECT_EQ(packet.GetKind(), CLanPacket::kAnswerKind);
    ASSERT_EQ(packet.GetDataLength(), 5u);
    EXPECT_EQ(std::vector<uint8_t>(packet.GetData(), packet.GetData() + 5), kData);
    // With a null packet, ParseFrame still reports the 13 bytes the frame takes.
    EXPECT_EQ(helper.ParseFrame(kGoldenFrame.data(), kGoldenFrame.size(), nullptr), 13);
}

TEST(Frame, ParseResults) {
    CIrvakLanPacketHelper helper;
    std::vector<uint8_t> badMagic = kGoldenFrame;
    badMagic[1] = 'X';
    // A length of 3 would end the frame at byte 7, inside the 8-byte header. So it is rejected
    // rather than waited on.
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
             // A byte after a whole frame is not consumed: only the first 13 bytes count.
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
    // Direction 1 parses as a request, so an echoed request frame is read as well.
    EXPECT_EQ(helper.ParseFrame(echo.data(), echo.size(), &packet), 13);
    EXPECT_EQ(packet.GetKind(), CLanPacket::kRequestKind);
}

TEST(Frame, RefusesWhatDoesNotFitOneFrame) {
    CIrvakLanPacketHelper helper;
    std::vector<uint8_t> data(8185, 0x11);
    CLanPacket packet;
    // The 8184 data bytes plus the 8-byte header fill the 8192-byte buffer exactly.
    ASSERT_TRUE(packet.Assign(CLanPacket::kRequestKind, data.data(), 8184));
    std::vector<uint8_t> out(8192, 0xEE);
    size_t length = 0;
    EXPECT_TRUE(helper.BuildFrame(packet, 0, out.data(), out.size(), length));
    EXPECT_EQ(length, 8192u);
    // With 1 as its second argument, BuildFrame refuses this packet, whose data fits in a single
    // frame.
    EXPECT_FALSE(helper.BuildFrame(packet, 1, out.data(), out.size(), length));

    ASSERT_TRUE(packet.Assign(CLanPacket::kRequestKind, data.data(), 8185));
    std::vector<uint8_t> small(8192, 0xEE);
    // 8185 bytes is one more than one frame carries, so BuildFrame refuses and writes nothing.
    EXPECT_FALSE(helper.BuildFrame(packet, 0, small.data(), small.size(), length));
    EXPECT_EQ(small, std::vector<uint8_t>(8192, 0xEE));  // nothing written
    EXPECT_EQ(helper.HeaderSize(), 8u);
    // FrameCount rounds up: 8185 bytes at 8184 per frame need 2 frames.
    EXPECT_EQ(helper.FrameCount(packet, 8192), 2u);
}

TEST(LanPacket, AssignRules) {
    CLanPacket packet;
    const uint8_t byte = 7;
    // Kind 4 is refused, and so is a negative length. After both, the packet stays empty with no
    // data pointer.
    EXPECT_FALSE(packet.Assign(4, &byte, 1));
    EXPECT_FALSE(packet.Assign(2, &byte, -1));
    EXPECT_TRUE(packet.IsEmpty());
    EXPECT_EQ(packet.GetData(), nullptr);
    // A zero-length assignment with null data is accepted.
    EXPECT_TRUE(packet.Assign(0, nullptr, 0));
    EXPECT_EQ(packet.GetDataLength(), 0u);
    CLanPacket copy;
    ASSERT_TRUE(packet.Assign(3, &byte, 1));
    // CopyFrom carries over both the kind and the data bytes of the source.
    ASSERT_TRUE(copy.CopyFrom(packet));
    EXPECT_EQ(copy.GetKind(), 3);
    EXPECT_EQ(copy.GetData()[0], 7);
}

}  // namespace
