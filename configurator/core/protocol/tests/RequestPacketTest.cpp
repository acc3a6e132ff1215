/*
 * Checks how CRequestPacket lays out its payload and its 10-byte header, and how it reads the
 * result from an answer. Also checks which packets the packet log treats as carrying a secret, and
 * how their dumps stop showing bytes. Payloads start with the session word (low byte first), then
 * the kind, an optional address byte and the command code.
 */
#include <gtest/gtest.h>

#include <vector>

#include "protocol/PacketLog.h"
#include "protocol/RequestPacket.h"

namespace {

std::vector<uint8_t> PayloadOf(const CRequestPacket& packet) {
    const CByteBuffer& p = packet.GetPayload();
    return {p.GetData(), p.GetData() + p.GetLength()};
}

TEST(RequestPacket, CommandLayout) {
    CRequestPacket packet;
    // Address -1 leaves out the address byte, so the code sits right after kind 9.
    ASSERT_TRUE(packet.InitCommand(-1, 14, 500, 0x1234));
    EXPECT_EQ(PayloadOf(packet), (std::vector<uint8_t>{0x34, 0x12, 9, 14}));  // code at 3
    ASSERT_TRUE(packet.InitCommand(0, 14, 500, 0x1234));
    EXPECT_EQ(PayloadOf(packet), (std::vector<uint8_t>{0x34, 0x12, 9, 0, 14}));  // address 0
    EXPECT_EQ(packet.GetKind(), 9);
    EXPECT_EQ(packet.GetTimeout(), 500);
    EXPECT_EQ(packet.GetResultCode(), 0);

    // Init writes no address and no code, only the session word and the kind.
    ASSERT_TRUE(packet.Init(2, 100, 0x0001));
    EXPECT_EQ(PayloadOf(packet), (std::vector<uint8_t>{0x01, 0x00, 2}));
    // The random word is capped at 0x7FFF, so it fits in 15 bits.
    EXPECT_LE(CRequestPacket::DrawRandomWord(), 0x7FFF);
}

TEST(RequestPacket, HeaderWithItsCrc) {
    // DeviceID 1234, session word 0; the CRC-16 of the eight bytes worked out by hand: 0xA6F2.
    CRequestPacket packet;
    // DeviceID 1234 is 0x04D2, written low byte first, as D2 04. The CRC follows the eight bytes,
    // also low byte first.
    packet.SetHeader(1234, 0);
    uint8_t header[10];
    packet.WriteHeader(header);
    EXPECT_EQ(std::vector<uint8_t>(header, header + 10),
              (std::vector<uint8_t>{0xD2, 0x04, 0, 0, 0, 0, 0, 0, 0xF2, 0xA6}));
}

TEST(RequestPacket, ParseResult) {
    struct Case {
        const char* name;
        int address;
        std::vector<uint8_t> answer;
        bool ok;
        int result;
    };
    // An addressed answer must echo the address and code 28 and then carry a result byte. An
    // unaddressed answer starts at the code.
    const Case cases[] = {
        {"addressed", 3, {3, 28, 7, 0xAA}, true, 7}, {"other address", 3, {4, 28, 0}, false, 0},
        {"other code", 3, {3, 27, 0}, false, 0},     {"no result byte", 3, {3, 28}, false, 0},
        {"unaddressed", -1, {28, 0}, true, 0},       {"empty", -1, {}, false, 0},
    };
    for (const Case& c : cases) {
        CRequestPacket packet;
        packet.InitCommand(c.address, 28, 100);
        ASSERT_TRUE(packet.SetAnswer(c.answer.data(), c.answer.size()));
        EXPECT_EQ(packet.ParseResult(), c.ok) << c.name;
        EXPECT_EQ(packet.GetResultCode(), c.result) << c.name;
    }
    CRequestPacket packet;
    packet.InitCommand(3, 28, 100);
    const uint8_t answer[] = {3, 28, 0, 0xAA, 0xBB};
    packet.SetAnswer(answer, sizeof(answer));
    ASSERT_TRUE(packet.ParseResult());
    // Address, code and result are consumed, which leaves 0xAA and 0xBB.
    EXPECT_EQ(packet.GetAnswer().GetRemaining(), 2u);  // the reader stands at the answer data
}

TEST(PacketLog, SecretsAreLeftOutOfDumps) {
    EXPECT_TRUE(PacketCarriesSecret(2, 0));
    for (int code : {13, 141, 25, 143, 145, 5, 129, 139}) {
        EXPECT_TRUE(PacketCarriesSecret(9, code)) << code;
    }
    EXPECT_FALSE(PacketCarriesSecret(9, 14));
    EXPECT_FALSE(PacketCarriesSecret(10, 13));
    const uint8_t bytes[] = {0x34, 0x12, 9, 0, 13, '8', '5', '2', '0', '7'};
    // Only the first 5 bytes are shown. In the text column only 0x34 is printable, as '4'; the
    // rest show as dots.
    std::string dump = DumpForLog(bytes, sizeof(bytes), 5);
    EXPECT_EQ(dump, "34 12 09 00 0D           - 4....\n(5 data bytes not logged)\n");
    EXPECT_EQ(HexLineForLog(bytes, sizeof(bytes), 2), "34 12 (8 data bytes not logged)");
    // With 3 bytes and a limit of 3, every byte is shown and no note is added.
    EXPECT_EQ(HexLineForLog(bytes, 3, 3), "34 12 09 ");
}

}  // namespace
