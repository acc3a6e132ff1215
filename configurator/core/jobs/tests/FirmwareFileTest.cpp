/*
 * Tests the firmware-file helpers the upload job relies on. It covers the XMODEM CRC and the
 * 133-byte block builder, checked against the device simulator's own CRC. It covers the 128-byte
 * firmware header with its body seed, the body whitening and the settings-base flag. It also pins
 * the device result texts and the default firmware timings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FirmwareImage.h"
#include "jobs/FirmwareFile.h"
#include "jobs/LoadSoftwareProcessor.h"
#include "jobs/Xmodem.h"

namespace {

TEST(Xmodem, Crc) {
    const std::string digits = "123456789";
    // 0x31C3 is the standard CRC-16/XMODEM check value for "123456789". An empty span yields the
    // initial value 0.
    EXPECT_EQ(XmodemCrc({reinterpret_cast<const uint8_t*>(digits.data()), digits.size()}), 0x31C3);
    EXPECT_EQ(XmodemCrc({}), 0x0000);
    const std::vector<uint8_t> ff(128, 0xFF);
    // Cross-checks against the simulator's CRC, so the sender and the simulated receiver agree on
    // every block.
    EXPECT_EQ(XmodemCrc(ff), devsim::XmodemCrc16(ff.data(), ff.size()));
}

// A 300-byte file makes blocks 1, 2 and 3; the last holds 44 file bytes and 84 bytes 0xFF.
TEST(Xmodem, BlocksOfA300ByteFile) {
    std::vector<uint8_t> file(300);
    for (size_t i = 0; i < file.size(); ++i) {
        file[i] = static_cast<uint8_t>(i);
    }
    // The block count is the size divided by 128, rounded up: 128 gives 1, 129 gives 2 and 300
    // gives 3.
    ASSERT_EQ(XmodemBlockCount(file.size()), 3u);
    EXPECT_EQ(XmodemBlockCount(128), 1u);
    EXPECT_EQ(XmodemBlockCount(129), 2u);
    for (size_t index = 0; index < 3; ++index) {
        // Each block is SOH (0x01), the block number index + 1, its complement 255 - number, 128
        // data bytes, and the CRC of those data bytes with the high byte first.
        auto block = BuildXmodemBlock(file, index);
        EXPECT_EQ(block[0], 0x01);
        EXPECT_EQ(block[1], index + 1);
        EXPECT_EQ(block[2], 0xFE - index);
        const uint16_t crc = devsim::XmodemCrc16(block.data() + 3, 128);
        EXPECT_EQ(block[131], crc >> 8) << "high byte first";
        EXPECT_EQ(block[132], crc & 0xFF);
    }
    auto last = BuildXmodemBlock(file, 2);
    for (size_t i = 0; i < 128; ++i) {
        // File byte 256 + i holds (256 + i) mod 256 = i, which is the value the cast produces.
        EXPECT_EQ(last[3 + i], i < 44 ? static_cast<uint8_t>(256 + i) : 0xFF) << i;
    }
    EXPECT_EQ(last[131], 0x84);
    EXPECT_EQ(last[132], 0x47);
    // Block numbers wrap after 255.
    std::vector<uint8_t> big(300 * 128);
    // A 38400-byte file has 300 blocks. Index 255 is block number 256, which wraps to 0, with
    // complement 0xFF.
    auto block256 = BuildXmodemBlock(big, 255);
    EXPECT_EQ(block256[1], 0x00);
    EXPECT_EQ(block256[2], 0xFF);
}

TEST(FirmwareFile, HeaderAndBody) {
    devsim::FirmwareImageSpec spec;
    spec.body = devsim::MakeFirmwareBody(1000);
    spec.bodySeed = 0xBEEF;
    spec.settingsBaseFlag = true;
    std::vector<uint8_t> file = devsim::MakeFirmwareFile(spec);
    // 1128 = a 128-byte header + the 1000-byte body.
    ASSERT_EQ(file.size(), 1128u);

    EXPECT_EQ(ReadBodySeed(file), 0xBEEF);
    std::vector<uint8_t> plain = file;
    // Unwhitening changes only the body and leaves the header whitened, so the header fields are
    // read through devsim::ReadPlainHeader.
    RemoveBodyWhitening(plain);
    EXPECT_EQ(std::vector<uint8_t>(plain.begin(), plain.begin() + 128),
              std::vector<uint8_t>(file.begin(), file.begin() + 128))
        << "the header keeps its whitening";
    EXPECT_EQ(std::vector<uint8_t>(plain.begin() + 128, plain.end()), spec.body);

    std::vector<uint8_t> header = devsim::ReadPlainHeader(file);
    EXPECT_EQ(header[5], 1);
    // Clearing works in place on the whitened file and returns true only if byte 5 of the plain
    // header was set. The second call finds it clear and returns false, and the body seed survives
    // both calls.
    EXPECT_TRUE(ClearSettingsBaseFlag(file));
    std::vector<uint8_t> cleared = devsim::ReadPlainHeader(file);
    EXPECT_EQ(cleared[5], 0);
    header[5] = 0;
    EXPECT_EQ(cleared, header) << "only byte 5 changes";
    EXPECT_FALSE(ClearSettingsBaseFlag(file));
    EXPECT_EQ(ReadBodySeed(file), 0xBEEF);
}

TEST(FirmwareFile, ResultTextsAndDefaultTimings) {
    const char* texts[] = {"Нет ошибок",
                           "Неверный тип устройства",
                           "Не соответствует версия базы",
                           "Неверная контрольная сумма FLASH",
                           "Неверная контрольная сумма EEPROM",
                           "Ошибка записи в память",
                           "Устройство занято",
                           "Неожидаемый пакет"};
    // Codes 0 to 7 have texts; any code outside that range, 8 or -1, gives an empty string.
    for (int code = 0; code < 8; ++code) {
        EXPECT_EQ(CLoadSoftwareProcessor::GetResultText(code), texts[code]);
    }
    EXPECT_EQ(CLoadSoftwareProcessor::GetResultText(8), "");
    EXPECT_EQ(CLoadSoftwareProcessor::GetResultText(-1), "");
    FirmwareTimings timings;
    EXPECT_EQ(timings.syncAttempts, 30);
    EXPECT_EQ(timings.syncMs, 1000u);
    EXPECT_EQ(timings.busyRetryMs, 1500u);
    EXPECT_EQ(timings.continuousPauseMs, 2500u);
}

}  // namespace
