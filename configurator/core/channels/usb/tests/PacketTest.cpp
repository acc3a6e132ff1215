/*
 * Checks that AssignReport takes the data up to the length byte, or rejects the report and leaves
 * the packet empty. Checks that Assign gives a complete one-part packet whose length byte is the
 * data length plus 2. Checks that the fifo keeps 99 packets and drops the oldest on the hundredth
 * push.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channels/usb/Packet.h"
#include "channels/usb/PacketFifo.h"

namespace {

struct ReportCase {
    const char* name;
    std::vector<uint8_t> report;
    bool taken;
    uint8_t kind;
    std::vector<uint8_t> data;
};

TEST(Packet, TakesTheDataOfOneReportOrDropsIt) {
    // The length byte claims 30 bytes, but only 20 are given, so the report is shorter than its
    // length byte.
    std::vector<uint8_t> twentyBytesClaimingThirty(20, 0xEE);
    twentyBytesClaimingThirty[0] = 30;
    const ReportCase cases[] = {
        {"data up to the length byte",
         {0x05, 0x01, 0xA1, 0xA2, 0xA3, 0xFF, 0xFF},
         true,
         1,
         {0xA1, 0xA2, 0xA3}},
        {"header only", {0x02, 0x07}, true, 7, {}},
        {"length byte 1", {0x01, 0x01, 0xA1}, false, 0, {}},
        {"length byte 0", {0x00, 0x01, 0xA1}, false, 0, {}},
        {"shorter than its length byte", twentyBytesClaimingThirty, false, 0, {}},
        {"shorter than the header", {0x02}, false, 0, {}},
        {"empty", {}, false, 0, {}},
    };
    for (const ReportCase& c : cases) {
        CPacket packet;
        EXPECT_EQ(packet.AssignReport(c.report.data(), c.report.size()), c.taken) << c.name;
        // A rejected report leaves the part count at 0, so IsComplete is false; a taken report has
        // one part.
        EXPECT_EQ(packet.IsComplete(), c.taken) << c.name;
        EXPECT_EQ(packet.GetKind(), c.kind) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(packet.Bytes().begin(), packet.Bytes().end()), c.data)
            << c.name;
    }
}

TEST(Packet, AssignedPacketIsCompleteWithItsReportLength) {
    const uint8_t data[] = {1, 2, 3, 4, 5, 6};
    CPacket packet;
    ASSERT_TRUE(packet.Assign(1, data, sizeof(data)));
    // Six data bytes plus the two header bytes.
    EXPECT_EQ(packet.GetLengthByte(), 8);
    EXPECT_EQ(packet.GetPartCount(), 1);
    EXPECT_EQ(packet.GetLastPart(), 0);
    EXPECT_TRUE(packet.IsComplete());
    EXPECT_FALSE(packet.Assign(1, nullptr, 3));
    // The failed Assign cleared the packet before checking its input, so the earlier six bytes are
    // gone.
    EXPECT_EQ(packet.GetLength(), 0u);
}

CPacket Numbered(uint8_t number) {
    CPacket packet;
    packet.Assign(1, &number, 1);
    return packet;
}

TEST(PacketFifo, HoldsNinetyNineAndDropsTheOldest) {
    CPacketFifo fifo;
    CPacket out;
    EXPECT_FALSE(fifo.Pop(out));
    for (int i = 1; i <= 99; ++i) {
        fifo.Push(Numbered(static_cast<uint8_t>(i)));
    }
    EXPECT_EQ(fifo.GetCount(), 99u);
    // A ring of 100 slots holds 99 packets, so this push moves the read index past packet 1.
    fifo.Push(Numbered(100));  // the hundredth unread packet
    EXPECT_EQ(fifo.GetCount(), 99u);
    for (int expected = 2; expected <= 100; ++expected) {
        ASSERT_TRUE(fifo.Pop(out));
        EXPECT_EQ(out.GetData()[0], expected);
    }
    EXPECT_FALSE(fifo.Pop(out));
    EXPECT_EQ(fifo.GetCount(), 0u);
}

}  // namespace
