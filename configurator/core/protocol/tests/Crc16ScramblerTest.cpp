#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "protocol/Crc16.h"
#include "protocol/ProtocolConstants.h"
#include "protocol/Scrambler.h"

namespace {

// The update rule written out bit by bit, without any table.
uint16_t BitwiseCrc16(const std::vector<uint8_t>& data) {
    unsigned crc = 0;
    for (uint8_t b : data) {
        unsigned t = (crc >> 8) << 8;
        for (int i = 0; i < 8; ++i) {
            t = (t & 0x8000) ? (t << 1) ^ 0x1021 : t << 1;
        }
        crc = ((crc << 8) ^ t ^ b) & 0xFFFF;
    }
    return static_cast<uint16_t>(crc);
}

// The scrambler's rule exactly as it is stated, on a 32-bit state: the reference for the fast
// forms.
std::vector<uint8_t> ReferenceScramble(std::vector<uint8_t> bytes, uint32_t key) {
    uint32_t state = key;
    for (uint8_t& b : bytes) {
        const uint8_t keystream = static_cast<uint8_t>((state >> 7) ^ (state >> 19));
        b ^= keystream;
        const uint8_t enters = b == 0x00 ? 0x5A : b == 0xFF ? 0xA5 : b;
        state = (state << 8) | enters;
    }
    return bytes;
}

std::vector<uint8_t> RandomEdgeBytes(std::mt19937& random, size_t length) {
    std::vector<uint8_t> bytes(length);
    for (auto& b : bytes) {
        // Plenty of 0x00 and 0xFF so that both substitutions are taken.
        uint32_t r = random() % 4;
        b = r == 0 ? 0x00 : r == 1 ? 0xFF : static_cast<uint8_t>(random());
    }
    return bytes;
}

// The common CRC-16/XMODEM (message augmented by zero bits), bit by bit.
uint16_t Xmodem(const uint8_t* data, size_t length) {
    unsigned crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc ^= static_cast<unsigned>(data[i]) << 8;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        }
        crc &= 0xFFFF;
    }
    return static_cast<uint16_t>(crc);
}

TEST(Crc16, CheckValues) {
    struct Case {
        std::string text;
        uint16_t initial;
        uint16_t expected;
    };
    const Case cases[] = {
        {"abc", 0, 0x1EE4},
        {"123456789", 0, 0xBEEF},
        {"", 0, 0x0000},
        {"", 0x1234, 0x1234},  // an empty run returns the initial value
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Crc16(c.text.data(), c.text.size(), c.initial), c.expected) << c.text;
    }
    EXPECT_EQ(Crc16(nullptr, 5, 0x4321), 0x4321);
}

TEST(Crc16, EqualsXmodemOfAllButTheLastTwoBytesXoredWithThem) {
    std::mt19937 random(7);
    for (size_t length = 2; length < 70; ++length) {
        std::vector<uint8_t> data(length);
        for (auto& b : data) {
            b = static_cast<uint8_t>(random());
        }
        uint16_t tail = static_cast<uint16_t>(data[length - 2] << 8 | data[length - 1]);
        EXPECT_EQ(Crc16(data.data(), length), Xmodem(data.data(), length - 2) ^ tail);
        EXPECT_EQ(Crc16(data.data(), length), BitwiseCrc16(data)) << length;
    }
}

TEST(Crc16, InitialValueContinuesARun) {
    const char text[] = "123456789";
    uint16_t first = Crc16(text, 4, 0);
    EXPECT_EQ(Crc16(text + 4, 5, first), 0xBEEF);
}

// Long runs (folded 16 bytes at a time where the processor can) give the bit-by-bit value, from
// any initial value and split anywhere.
TEST(Crc16, LongRunsFollowTheRuleFromAnyInitialValue) {
    std::mt19937 random(5);
    std::vector<size_t> lengths = {8160, 8162, 8184, 65535};
    for (size_t length = 16; length < 100; ++length) {
        lengths.push_back(length);
    }
    for (size_t length : lengths) {
        std::vector<uint8_t> data(length);
        for (auto& b : data) {
            b = static_cast<uint8_t>(random());
        }
        const uint16_t whole = BitwiseCrc16(data);
        ASSERT_EQ(Crc16(data.data(), length), whole) << length;
        const size_t split = random() % length;
        const uint16_t first = Crc16(data.data(), split);
        EXPECT_EQ(Crc16(data.data() + split, length - split, first), whole)
            << length << " split at " << split;
    }
}

TEST(Scrambler, GoldenBytes) {
    // Worked out by hand from the rule: with key 0 the keystream of the first bytes is 0, a cipher
    // byte 0x00 enters the state as 0x5A, so the zeros then turn into 0xB4, 0xBE, ...
    struct Case {
        uint32_t key;
        std::vector<uint8_t> plain;
        std::vector<uint8_t> cipher;
    };
    const Case cases[] = {
        {0, {0, 0, 0, 0, 0, 0, 0, 0}, {0x00, 0x00, 0xB4, 0xBE, 0x22, 0x2A, 0xD3, 0x91}},
        {0x12345678, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66}, {0xFB, 0x59, 0x0A, 0xE9, 0x2B, 0x95}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = c.plain;
        ScrambleBytes(static_cast<uint16_t>(bytes.size()), bytes.data(), c.key);
        EXPECT_EQ(bytes, c.cipher);
        UnscrambleBytes(static_cast<uint16_t>(bytes.size()), bytes.data(), c.key);
        EXPECT_EQ(bytes, c.plain);
    }
}

TEST(Scrambler, RoundTripsEveryLengthAndKey) {
    std::mt19937 random(11);
    for (size_t length : {0u, 1u, 3u, 4u, 5u, 17u, 255u, 8184u}) {
        for (int round = 0; round < 4; ++round) {
            uint32_t key = random();
            std::vector<uint8_t> plain = RandomEdgeBytes(random, length);
            std::vector<uint8_t> bytes = plain;
            ScrambleBytes(static_cast<uint16_t>(length), bytes.data(), key);
            if (length >= 8) {
                EXPECT_NE(bytes, plain);
            }
            UnscrambleBytes(static_cast<uint16_t>(length), bytes.data(), key);
            EXPECT_EQ(bytes, plain) << length;
        }
    }
}

TEST(Scrambler, FusedPassGoldenBytes) {
    // By hand: with key 0 the zeros become 00 00 B4 BE (above). Those again with key 0: the
    // keystream starts 00 00, the state is then 0x5A5A, so the third byte's keystream is B4 and
    // B4 ^ B4 = 00 enters as 5A; the fourth's is (0x5A5A5A >> 7) ^ (0x5A5A5A >> 19) = B4 ^ 0B = BF,
    // and BE ^ BF = 01.
    const uint8_t zeros[4] = {0, 0, 0, 0};
    uint8_t out[4] = {};
    CScrambler inner(0);
    CScrambler outer(0);
    outer.ScrambleAfter(inner, zeros, out, 4);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x01}));
}

TEST(Scrambler, PiecesAndFusedPassFollowTheRule) {
    std::mt19937 random(23);
    for (size_t length : {0u, 1u, 4u, 9u, 64u, 1000u, 8184u}) {
        for (int round = 0; round < 4; ++round) {
            const uint32_t innerKey = random();
            const uint32_t outerKey = round == 0 ? kStreamFrameKey : random();
            const std::vector<uint8_t> plain = RandomEdgeBytes(random, length);
            EXPECT_EQ(
                [&] {
                    std::vector<uint8_t> bytes = plain;
                    ScrambleBytes(static_cast<uint16_t>(length), bytes.data(), innerKey);
                    return bytes;
                }(),
                ReferenceScramble(plain, innerKey));

            // A head as it is and a body scrambled twice, in pieces, then some more bytes on
            // both states: the same as the rule applied to the whole runs.
            const size_t split = length == 0 ? 0 : random() % length;
            const std::vector<uint8_t> head(plain.begin(), plain.begin() + split);
            const std::vector<uint8_t> body(plain.begin() + split, plain.end());
            const std::vector<uint8_t> more = RandomEdgeBytes(random, 12);
            std::vector<uint8_t> out(length + more.size() * 2);
            CScrambler outer(outerKey);
            CScrambler inner(innerKey);
            outer.Scramble(head.data(), out.data(), head.size());
            outer.ScrambleAfter(inner, body.data(), out.data() + split, body.size());
            outer.Scramble(more.data(), out.data() + length, more.size());
            inner.Scramble(more.data(), out.data() + length + more.size(), more.size());

            std::vector<uint8_t> innerRun = body;
            innerRun.insert(innerRun.end(), more.begin(), more.end());
            innerRun = ReferenceScramble(innerRun, innerKey);
            std::vector<uint8_t> outerRun = head;
            outerRun.insert(outerRun.end(), innerRun.begin(), innerRun.begin() + body.size());
            outerRun.insert(outerRun.end(), more.begin(), more.end());
            std::vector<uint8_t> expected = ReferenceScramble(outerRun, outerKey);
            expected.insert(expected.end(), innerRun.begin() + body.size(), innerRun.end());
            EXPECT_EQ(out, expected) << "length " << length << ", split " << split;

            std::vector<uint8_t> restored = ReferenceScramble(plain, innerKey);
            UnscrambleBytes(static_cast<uint16_t>(length), restored.data(), innerKey);
            EXPECT_EQ(restored, plain);
        }
    }
}

TEST(Scrambler, OtherKeyDoesNotRestore) {
    std::vector<uint8_t> plain = {1, 2, 3, 4};
    std::vector<uint8_t> bytes = plain;
    ScrambleBytes(4, bytes.data(), kStreamFrameKey);
    UnscrambleBytes(4, bytes.data(), kStreamFrameKey ^ 0x80);
    EXPECT_NE(bytes, plain);
}

}  // namespace
