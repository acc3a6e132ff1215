#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/ByteBuffer.h"
#include "protocol/FirmwareBlock.h"
#include "protocol/Whitening.h"

namespace {

std::vector<uint8_t> Whitened(std::vector<uint8_t> bytes, uint16_t seed) {
    ApplyWhitening(bytes, seed);
    return bytes;
}

// The keystream of a seed is the register's bit 0 at each step: the first 16 bits are the seed
// itself, low bit first; the bits after them come from the feedback of bits 0, 2, 3 and 5.
TEST(Whitening, Keystream) {
    EXPECT_EQ(Whitened(std::vector<uint8_t>(8, 0), 0xACE1),
              (std::vector<uint8_t>{0xE1, 0xAC, 0x22, 0x47, 0x37, 0xC4, 0x9D, 0xE3}));
    EXPECT_EQ(Whitened(std::vector<uint8_t>(6, 0), 0x1234),
              (std::vector<uint8_t>{0x34, 0x12, 0x6E, 0x24, 0xDB, 0x50}));
    EXPECT_EQ(Whitened(std::vector<uint8_t>(6, 0), 0x0001),
              (std::vector<uint8_t>{0x01, 0x00, 0x01, 0x68, 0x41, 0x14}));
    // A zero register stays zero: nothing changes.
    EXPECT_EQ(Whitened({0x12, 0x34}, 0), (std::vector<uint8_t>{0x12, 0x34}));
}

TEST(Whitening, TwiceRestoresAndTheRegisterCarriesOn) {
    std::vector<uint8_t> data(1000);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(i * 31 + 7);
    }
    std::vector<uint8_t> once = Whitened(data, 0x5D17);
    EXPECT_NE(once, data);
    EXPECT_EQ(Whitened(once, 0x5D17), data);
    // Whitening the halves apart starts the second half from the seed again: not the same.
    std::vector<uint8_t> halves = data;
    ApplyWhitening(std::span<uint8_t>(halves).first(500), 0x5D17);
    ApplyWhitening(std::span<uint8_t>(halves).subspan(500), 0x5D17);
    EXPECT_EQ(std::vector<uint8_t>(halves.begin(), halves.begin() + 500),
              std::vector<uint8_t>(once.begin(), once.begin() + 500));
    EXPECT_NE(halves, once);
}

TEST(FirmwareBlock, RequestData) {
    const std::vector<uint8_t> data = {0xAA, 0xBB};
    const std::vector<uint8_t> request = BuildFirmwareRequest(2, data);
    EXPECT_EQ(request, (std::vector<uint8_t>{2, 0, 0, 0, 2, 0, 0, 0, 0xAA, 0xBB}));

    FirmwareRequestView view;
    ASSERT_TRUE(ParseFirmwareRequest(request, view));
    EXPECT_EQ(view.blockNumber, 2u);
    EXPECT_EQ(std::vector<uint8_t>(view.data.begin(), view.data.end()), data);
    // Extra bytes after the announced data are not part of it.
    std::vector<uint8_t> longer = request;
    longer.push_back(0xCC);
    ASSERT_TRUE(ParseFirmwareRequest(longer, view));
    EXPECT_EQ(view.data.size(), 2u);

    const std::vector<uint8_t> tooShort[] = {
        {},
        {1, 0, 0, 0, 2, 0, 0},
        {1, 0, 0, 0, 3, 0, 0, 0, 0xAA, 0xBB},
        {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
    };
    for (const auto& bytes : tooShort) {
        EXPECT_FALSE(ParseFirmwareRequest(bytes, view)) << bytes.size() << " bytes";
    }
}

std::vector<uint8_t> Body(uint32_t number, std::vector<uint8_t> data, int index) {
    std::vector<uint8_t> request = BuildFirmwareRequest(number, data);
    FirmwareRequestView view;
    EXPECT_TRUE(ParseFirmwareRequest(request, view));
    CByteBuffer payload;
    EXPECT_TRUE(AppendFirmwareBlockBody(payload, view, index));
    return {payload.GetData(), payload.GetData() + payload.GetLength()};
}

TEST(FirmwareBlock, PacketBodies) {
    // The header (block 1, index 0) goes with its whitening removed.
    EXPECT_EQ(Body(1, {0xE1, 0xAC, 0x22, 0x47, 0x37, 0xC4, 0x9D, 0xE3}, 0),
              (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Body blocks go as they are, after their index.
    EXPECT_EQ(Body(5, {0xE1, 0xAC}, 3), (std::vector<uint8_t>{1, 3, 0, 0xE1, 0xAC}));
    EXPECT_EQ(Body(2, {0x10}, 0), (std::vector<uint8_t>{1, 0, 0, 0x10}));
    EXPECT_EQ(Body(0x102, {0x10}, 0x100), (std::vector<uint8_t>{1, 0, 1, 0x10}));
}

TEST(FirmwareBlock, Answers) {
    struct Case {
        std::vector<uint8_t> bytes;
        bool ok;
        int result;
        int index;
        int size;
    };
    const Case cases[] = {
        {{}, false, 0, -1, 0},
        {{0}, true, 0, -1, 0},
        {{6, 3}, true, 6, -1, 0},  // half an index is no index
        {{0, 3, 0}, true, 0, 3, 0},
        {{0, 0, 0, 0x00, 0x02}, true, 0, 0, 512},
        {{2, 0x10, 0x27, 0x00, 0x04, 0xEE}, true, 2, 10000, 1024},
    };
    for (const Case& c : cases) {
        CByteBuffer reader = CByteBuffer::View(c.bytes.data(), c.bytes.size());
        FirmwareAnswer answer;
        ASSERT_EQ(ReadFirmwareAnswer(reader, answer), c.ok) << c.bytes.size() << " bytes";
        if (c.ok) {
            EXPECT_EQ(answer.result, c.result);
            EXPECT_EQ(answer.blockIndex, c.index);
            EXPECT_EQ(answer.blockSize, c.size);
        }
    }
}

}  // namespace
