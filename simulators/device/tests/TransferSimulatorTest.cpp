/*
 * Tests the firmware-transfer parts of the simulator. It checks the whitening and CRC primitives
 * and the firmware file layout. The event log and firmware receiver are installed into
 * CDeviceEngine as command handlers and driven through HandleCommand or HandleTransparent. The
 * boot-loader simulator is spoken to over the pseudo-terminal it creates. Last, the executable's
 * --make-firmware output is compared byte for byte with MakeFirmwareFile.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BootLoaderSimulator.h"
#include "DeviceEngine.h"
#include "EventLogDevice.h"
#include "FirmwareImage.h"
#include "FirmwareReceiver.h"
#include "TempFolder.h"
#include "WaitLimit.h"
#include "base/FileHelpers.h"

namespace {

namespace ev = devsim::events;

TEST(FirmwareImage, WhiteningCrcAndLayout) {
    std::vector<uint8_t> zeros(4, 0);
    // Whitening zeros exposes the raw stream produced from seed 0xACE1.
    devsim::Whiten(zeros.data(), zeros.size(), 0xACE1);
    EXPECT_EQ(zeros, (std::vector<uint8_t>{0xE1, 0xAC, 0x22, 0x47}));
    const std::string digits = "123456789";
    // 0x31C3 is the standard XMODEM CRC-16 check value for "123456789".
    EXPECT_EQ(devsim::XmodemCrc16(reinterpret_cast<const uint8_t*>(digits.data()), 9), 0x31C3);

    devsim::FirmwareImageSpec spec;
    spec.body = {0x00, 0x00, 0x00};
    spec.bodySeed = 0xACE1;
    spec.settingsBaseFlag = true;
    const std::vector<uint8_t> file = devsim::MakeFirmwareFile(spec);
    // 131 = the 128-byte header plus the 3-byte body.
    ASSERT_EQ(file.size(), 131u);
    // The zero body whitened with seed 0xACE1 equals the first three stream bytes shown above.
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 128, file.end()),
              (std::vector<uint8_t>{0xE1, 0xAC, 0x22}));
    // The header is whitened from the same fixed seed: its first bytes are the plain ones XOR
    // E1 AC 22 47.
    const std::vector<uint8_t> header = devsim::ReadPlainHeader(file);
    EXPECT_EQ(file[0], header[0] ^ 0xE1);
    EXPECT_EQ(file[1], header[1] ^ 0xAC);
    // Header byte 5 carries settingsBaseFlag, and bytes 6 and 7 carry the body seed 0xACE1
    // little-endian.
    EXPECT_EQ(header[5], 1);
    EXPECT_EQ(header[6], 0xE1);
    EXPECT_EQ(header[7], 0xAC);
}

// Builds a kind-9 request to address 0, the form HandleCommand takes.
devsim::SimRequest Command(int code, std::vector<uint8_t> data) {
    devsim::SimRequest request;
    request.kind = 9;
    request.address = 0;
    request.code = code;
    request.data = std::move(data);
    return request;
}

TEST(EventLogDevice, PagesEndsAndClearing) {
    devsim::CDeviceEngine engine;
    devsim::CEventLogDevice log;
    // With a page size of 2, opening a bank of three records starts at the latest two.
    log.SetPageSize(2);
    const std::vector<uint8_t> a = ev::OwnEvent(1, 2, 1, {3});
    const std::vector<uint8_t> b = ev::TextEvent(4, "ab");
    log.SetBank(1, {a, b, a});
    log.Install(engine);

    // The latest two of three: the log opens at position 5001.
    auto open = engine.HandleCommand(Command(63, {2, 0, 1}));
    ASSERT_TRUE(open);
    // The first four bytes are the position 5001 (0x1389) little-endian, and the next two are the
    // record count 2.
    EXPECT_EQ(open->data, (std::vector<uint8_t>{0x89, 0x13, 0, 0, 2, 0}));

    // Fields: the position, a byte limit of 0x1000, and the bank. The answer gives the next
    // position 5003, the count, then records b and a.
    auto page = engine.HandleCommand(Command(64, {0x89, 0x13, 0, 0, 0x00, 0x10, 1}));
    std::vector<uint8_t> expected = {0x8B, 0x13, 0, 0, 2, 0};
    expected.insert(expected.end(), b.begin(), b.end());
    expected.insert(expected.end(), a.begin(), a.end());
    EXPECT_EQ(page->data, expected);
    // The page holds whole records within the bytes asked for.
    page = engine.HandleCommand(Command(64, {0x89, 0x13, 0, 0, 6 + 8, 0, 1}));
    EXPECT_EQ(page->data,
              (std::vector<uint8_t>{0x8A, 0x13, 0, 0, 1, 0, 8, 4, 0, 0, 0, 2, 'a', 'b'}));
    // At the end: the same position back, or the word 0.
    page = engine.HandleCommand(Command(64, {0x8B, 0x13, 0, 0, 0x00, 0x10, 1}));
    EXPECT_EQ(page->data, (std::vector<uint8_t>{0x8B, 0x13, 0, 0, 1, 0}));
    log.SetEnd(devsim::EventLogEnd::kZeroWord);
    page = engine.HandleCommand(Command(64, {0x8B, 0x13, 0, 0, 0x00, 0x10, 1}));
    EXPECT_EQ(page->data, (std::vector<uint8_t>{0x8C, 0x13, 0, 0, 0, 0}));
    // These are the positions requested by the four page reads, in order.
    EXPECT_EQ(log.GetReadPositions(), (std::vector<uint32_t>{5001, 5001, 5003, 5003}));

    // Code 65 with bank 1 empties that bank.
    EXPECT_EQ(engine.HandleCommand(Command(65, {1}))->result, 0);
    EXPECT_TRUE(log.GetBank(1).empty());
    EXPECT_EQ(engine.HandleCommand(Command(64, {1, 2}))->result, 1);  // a short request
}

// Sends a kind-10 transparent body as DeviceID 1234, with a missing answer shown as 0xEE.
std::vector<uint8_t> Block(devsim::CDeviceEngine& engine, std::vector<uint8_t> body) {
    auto answer = engine.HandleTransparent(1234, 10, body.data(), body.size());
    return answer.value_or(std::vector<uint8_t>{0xEE});
}

TEST(FirmwareReceiver, AnswersAsScripted) {
    devsim::CDeviceEngine engine;
    devsim::FirmwareScript script;
    // With checkSettingsBase, a header that has the settings-base flag set is refused with 2.
    script.checkSettingsBase = true;
    script.busy = {{1, 1}};
    script.resumeIndex = 1;
    script.preferredBlockSize = 2;
    script.earlierBody = {0xA0, 0xA1};
    devsim::CFirmwareReceiver receiver(script);
    receiver.Install(engine);

    // One leading byte then a 128-byte header, so header[6] is header byte 5.
    std::vector<uint8_t> header(129, 0);
    header[6] = 1;  // byte 5 of the header set
    EXPECT_EQ(Block(engine, header), std::vector<uint8_t>{2});
    header[6] = 0;
    // After result 0, the script's resumeIndex 1 and preferredBlockSize 2 appear as little-endian
    // 16-bit words.
    EXPECT_EQ(Block(engine, header), (std::vector<uint8_t>{0, 1, 0, 2, 0}));
    // The busy entry makes the first try of block 1 answer 6, and the repeat is accepted.
    EXPECT_EQ(Block(engine, {1, 1, 0, 0xB2, 0xB3}), std::vector<uint8_t>{6});
    EXPECT_EQ(Block(engine, {1, 1, 0, 0xB2, 0xB3}), std::vector<uint8_t>{0});
    EXPECT_EQ(Block(engine, {1, 2, 0, 0xB4}), std::vector<uint8_t>{0});
    EXPECT_EQ(Block(engine, {5}), std::vector<uint8_t>{7});
    // The body is the script's earlier bytes followed by the accepted blocks in order.
    EXPECT_EQ(receiver.GetBody(), (std::vector<uint8_t>{0xA0, 0xA1, 0xB2, 0xB3, 0xB4}));
    EXPECT_EQ(receiver.GetHeaderCount(), 2);
    EXPECT_EQ(receiver.GetBlocks().size(), 5u);
}

// Speaks XMODEM to the simulated boot loader by hand.
class BootLoaderLine {
public:
    explicit BootLoaderLine(const std::string& path) {
        // O_NOCTTY keeps the pseudo-terminal from becoming this process's controlling terminal.
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios settings{};
        if (fd_ >= 0 && ::tcgetattr(fd_, &settings) == 0) {
            ::cfmakeraw(&settings);
            ::tcsetattr(fd_, TCSANOW, &settings);
        }
    }
    ~BootLoaderLine() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    bool IsOpen() const { return fd_ >= 0; }
    void Write(const std::vector<uint8_t>& bytes) {
        // A short write fails the test at once.
        ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // What arrives within the time, at most `count` bytes.
    std::vector<uint8_t> Read(size_t count, int timeoutMs = testsupport::kWaitLimitMs) {
        std::vector<uint8_t> bytes;
        while (bytes.size() < count) {
            pollfd p{fd_, POLLIN, 0};
            // The wait starts afresh for each byte, and a timeout returns whatever arrived so far.
            if (::poll(&p, 1, timeoutMs) <= 0) {
                break;
            }
            uint8_t byte = 0;
            if (::read(fd_, &byte, 1) != 1) {
                break;
            }
            bytes.push_back(byte);
        }
        return bytes;
    }

private:
    int fd_ = -1;
};

std::vector<uint8_t> XmodemBlock(uint8_t number, uint8_t fill) {
    // SOH, the block number and its complement, 128 fill bytes, then the CRC of the data only,
    // high byte first; 133 bytes in all, so index 132 is the CRC's low byte.
    std::vector<uint8_t> block = {0x01, number, static_cast<uint8_t>(0xFF - number)};
    block.insert(block.end(), 128, fill);
    const uint16_t crc = devsim::XmodemCrc16(block.data() + 3, 128);
    block.push_back(static_cast<uint8_t>(crc >> 8));
    block.push_back(static_cast<uint8_t>(crc));
    return block;
}

TEST(BootLoaderSimulator, ChecksEveryBlock) {
    devsim::BootLoaderScript script;
    // The loader repeats 'C' every 20 ms until a block arrives, and drops an unfinished block
    // after 50 ms.
    script.readyIntervalMs = 20;
    script.partialBlockMs = 50;
    script.finalAnswer = {0x17, 0x04};
    devsim::CBootLoaderSimulator loader(script);
    std::string error;
    ASSERT_TRUE(loader.Start(error)) << error;
    BootLoaderLine line(loader.GetPath());
    ASSERT_TRUE(line.IsOpen());

    EXPECT_EQ(line.Read(2), (std::vector<uint8_t>{0x43, 0x43}));  // ready, again and again
    line.Write(XmodemBlock(1, 0x11));
    std::vector<uint8_t> answer = line.Read(1);
    // Ready characters already in flight when the block was written are skipped before the ACK.
    while (answer == std::vector<uint8_t>{0x43}) {  // a ready character sent before the block
        answer = line.Read(1);
    }
    EXPECT_EQ(answer, std::vector<uint8_t>{0x06});

    std::vector<uint8_t> badCrc = XmodemBlock(2, 0x22);
    badCrc[132] ^= 1;
    std::vector<uint8_t> badComplement = XmodemBlock(2, 0x22);
    badComplement[2] = 0;
    // Bad CRC, bad complement and the unfinished block each draw a NAK. A repeat of block 1 is
    // acknowledged but not stored again, and block 3 before block 2 gets 0x17 0x07.
    const std::vector<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> cases = {
        {badCrc, {0x15}},
        {badComplement, {0x15}},
        {XmodemBlock(1, 0x11), {0x06}},        // a repeated block is acknowledged again
        {XmodemBlock(3, 0x33), {0x17, 0x07}},  // out of order
        {{0x01, 0x02, 0xFD}, {0x15}},          // unfinished, dropped after a while
        {XmodemBlock(2, 0x22), {0x06}},
        {{0x04}, {0x06, 0x17, 0x04}},  // EOT acknowledged, then the final answer
    };
    for (const auto& [sent, expected] : cases) {
        line.Write(sent);
        EXPECT_EQ(line.Read(expected.size()), expected) << sent.size() << " bytes";
    }
    std::vector<uint8_t> received(128, 0x11);
    received.insert(received.end(), 128, 0x22);
    // Only blocks 1 and 2 are stored, 128 bytes each.
    EXPECT_EQ(loader.GetReceived(), received);
    EXPECT_EQ(loader.GetBlockNumbers(), (std::vector<int>{1, 2}));
    EXPECT_EQ(loader.GetNakCount(), 3);
    EXPECT_TRUE(loader.IsFinished());
    // After EOT the loader is finished and stays silent for 100 ms.
    EXPECT_TRUE(line.Read(1, 100).empty()) << "no more ready characters";
}

TEST(Executable, MakesFirmwareFiles) {
    testsupport::TempFolder folder;
    const std::string path = JoinPath(folder.Path(), "test.sbin");
    // The seed is left at its default in spec, so the executable must use that same default.
    const std::string command =
        std::string(DEVICE_SIMULATOR_EXE) + " --make-firmware " + path + " 300 --settings-base";
    // std::system returns 0 only when the command exits with status 0.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    devsim::FirmwareImageSpec spec;
    spec.body = devsim::MakeFirmwareBody(300);
    spec.settingsBaseFlag = true;
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), devsim::MakeFirmwareFile(spec));
}

}  // namespace
