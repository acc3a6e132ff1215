/*
 * Tests of CByteBuffer: little-endian appends and reads, reads that fail without moving the
 * cursor, length cuts that pull the cursor back, and views over foreign memory that read but
 * refuse appends.
 */
#include <gtest/gtest.h>

#include "base/ByteBuffer.h"

namespace {

TEST(ByteBuffer, AppendsLittleEndianAndReadsBack) {
    CByteBuffer b;
    EXPECT_TRUE(b.AppendByte(0x01));
    // Little-endian: 0x0302 is stored as 02 03 and 0x07060504 as 04 05 06 07, so the nine bytes
    // run 1 to 9.
    EXPECT_TRUE(b.AppendU16(0x0302));
    EXPECT_TRUE(b.AppendU32(0x07060504));
    EXPECT_TRUE(b.AppendBytes("\x08\x09", 2));
    ASSERT_EQ(b.GetLength(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(b.GetData()[i], i + 1);
    }
    uint8_t byte;
    uint16_t u16;
    uint32_t u32;
    EXPECT_TRUE(b.ReadByte(byte));
    EXPECT_TRUE(b.ReadU16(u16));
    EXPECT_TRUE(b.ReadU32(u32));
    EXPECT_EQ(u16, 0x0302);
    EXPECT_EQ(u32, 0x07060504u);
    EXPECT_EQ(b.GetRemaining(), 2u);
    EXPECT_FALSE(b.ReadU32(u32));  // too few bytes: nothing moves
    EXPECT_EQ(b.GetRemaining(), 2u);

    CByteBuffer rest;
    // Only the two unread bytes, 08 and 09, are copied.
    rest.AppendRest(b);
    EXPECT_EQ(rest.GetLength(), 2u);
    EXPECT_EQ(rest.GetData()[0], 8);
}

TEST(ByteBuffer, CutMovesCursorBack) {
    CByteBuffer b = CByteBuffer::Copy("abcdef", 6);
    b.Skip(5);
    // Cutting to 3 below the cursor at 5 pulls the cursor back to 3.
    b.SetLength(3);
    EXPECT_EQ(b.GetPosition(), 3u);
    EXPECT_EQ(b.GetRemaining(), 0u);
    b.SetLength(10);  // only cuts
    EXPECT_EQ(b.GetLength(), 3u);
}

TEST(ByteBuffer, ViewReadsForeignMemoryAndRefusesAppends) {
    const uint8_t data[] = {0x34, 0x12};
    // The bytes 0x34, 0x12 read little-endian give 0x1234.
    CByteBuffer view = CByteBuffer::View(data, sizeof(data));
    uint16_t value = 0;
    EXPECT_TRUE(view.ReadU16(value));
    EXPECT_EQ(value, 0x1234);
    EXPECT_FALSE(view.AppendByte(1));
    CByteBuffer copy = view;
    copy.Rewind();
    EXPECT_TRUE(copy.ReadU16(value));
    CByteBuffer moved = std::move(copy);
    EXPECT_EQ(moved.GetLength(), 2u);
    // A view hands out no writable bytes.
    EXPECT_TRUE(view.MutableBytes().empty());
}

TEST(ByteBuffer, OwnerChangesItsBytesInPlace) {
    CByteBuffer b;
    b.AppendU16(0x1234);
    // 0x1234 is stored as 34 12; flipping the first byte gives CB, read back as 0x12CB.
    b.MutableBytes()[0] ^= 0xFF;
    uint16_t value = 0;
    EXPECT_TRUE(b.ReadU16(value));
    EXPECT_EQ(value, 0x12CB);
    EXPECT_EQ(b.MutableBytes().size(), 2u);
}

}  // namespace
