// XMODEM-CRC, a 1 MiB firmware file over a pseudo-terminal:
//  - the firmware job (CLoadSoftwareProcessor through the Port channel) to a small receiver of
//    our own that never flushes its input, loses no block and reads the line as the ping-pong's
//    far end does (one read takes what has arrived), beside lrzsz's `sx` sending the
//    same file to the same receiver, and beside the limit of the line: a ping-pong of 133 bytes
//    and a 1-byte answer per block between the same two ends;
//  - the firmware job to lrzsz's `rx`, whose flush after each acknowledgement now and then throws
//    away a block that arrived early and costs a time-out: its time-outs are counted apart and
//    their time left out of its figure.
// The receiver times the transfer from the first block to EOT. Logs go to a temporary folder.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BenchProcess.h"
#include "BenchReport.h"
#include "BootLoaderSession.h"
#include "ChildProcess.h"
#include "FirmwareImage.h"
#include "JobRunner.h"
#include "ScopedLogFolder.h"
#include "TempFolder.h"
#include "UploadOnlyHost.h"
#include "base/FileHelpers.h"
#include "jobs/FirmwareFile.h"
#include "jobs/LoadSoftwareProcessor.h"
#include "jobs/Xmodem.h"
#include "protocol/Connector.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLimitMs = 120000;
constexpr int kDialogPollMs = 100;
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kNak = 0x15;
constexpr uint8_t kReady = 'C';

const std::vector<uint8_t>& Firmware() {
    static const std::vector<uint8_t> file = [] {
        devsim::FirmwareImageSpec spec;
        spec.body = devsim::MakeFirmwareBody(kMaxFirmwareFileSize - kFirmwareHeaderSize);
        return devsim::MakeFirmwareFile(spec);
    }();
    return file;
}

size_t BlockCount() {
    return XmodemBlockCount(Firmware().size());
}

// ---- The pseudo-terminal and the programs at its master side ----

class Terminal {
public:
    Terminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128];
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
            ::ptsname_r(master_, name, sizeof name) != 0) {
            return;
        }
        path_ = name;
        // Raw from the start, so that nothing written before the sender opens its side is
        // echoed or held back for a line end.
        termios settings{};
        ::tcgetattr(master_, &settings);
        ::cfmakeraw(&settings);
        ::tcsetattr(master_, TCSANOW, &settings);
    }
    ~Terminal() {
        if (master_ >= 0) {
            ::close(master_);
        }
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    int Master() const { return master_; }
    const std::string& Path() const { return path_; }

private:
    int master_ = -1;
    std::string path_;
};

bool ReadExactly(int fd, uint8_t* data, size_t length, int timeoutMs) {
    while (length > 0) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) {
            return false;
        }
        const ssize_t n = ::read(fd, data, length);
        if (n <= 0) {
            return false;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const uint8_t* data, size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n <= 0) {
            return false;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// Standard input read as the pong side reads it: one read takes whatever has arrived (a whole
// block at once when it came in one piece), and the bytes are handed out from there.
class CBufferedInput {
public:
    bool Read(uint8_t* data, size_t length, int timeoutMs) {
        while (length > 0) {
            if (begin_ == end_) {
                begin_ = 0;
                end_ = 0;
                pollfd p{0, POLLIN, 0};
                if (::poll(&p, 1, timeoutMs) <= 0) {
                    return false;
                }
                const ssize_t n = ::read(0, buffer_, sizeof buffer_);
                if (n <= 0) {
                    return false;
                }
                end_ = static_cast<size_t>(n);
            }
            const size_t taken = std::min(length, end_ - begin_);
            std::memcpy(data, buffer_ + begin_, taken);
            begin_ += taken;
            data += taken;
            length -= taken;
        }
        return true;
    }

private:
    uint8_t buffer_[1024];
    size_t begin_ = 0;
    size_t end_ = 0;
};

// The receiver of our own, on standard input and output: asks with 'C' every 50 ms until the
// first block comes, acknowledges each good block at once (a repeated block too, without
// keeping it again), refuses a damaged one, and never flushes its input. Writes the file and
// "seconds blocks" into `resultPath` after EOT.
int RunReceiver(const std::string& outputPath, const std::string& resultPath) {
    std::vector<uint8_t> file;
    CBufferedInput input;
    uint8_t block[kXmodemBlockSize];
    size_t expected = 1;
    bool started = false;
    Clock::time_point first;
    for (int asks = 0; !started && asks < 400; ++asks) {
        WriteAll(1, &kReady, 1);
        pollfd p{0, POLLIN, 0};
        started = ::poll(&p, 1, 50) > 0;
    }
    while (started) {
        if (!input.Read(block, 1, 10000)) {
            return 1;
        }
        if (file.empty() && expected == 1) {
            first = Clock::now();
        }
        if (block[0] == kXmodemEot) {
            const double seconds = bench::SecondsSince(first);
            WriteAll(1, &kAck, 1);
            const std::string result =
                std::to_string(seconds) + " " + std::to_string(expected - 1) + "\n";
            const bool written =
                WriteFileAtomically(outputPath, std::string(file.begin(), file.end())) &&
                WriteFileAtomically(resultPath, result);
            return written ? 0 : 1;
        }
        if (block[0] != kXmodemSoh) {
            continue;  // a stray byte before a block
        }
        if (!input.Read(block + 1, kXmodemBlockSize - 1, 10000)) {
            return 1;
        }
        const std::span<const uint8_t> data(block + 3, kXmodemDataSize);
        const uint16_t crc = static_cast<uint16_t>(block[131] << 8 | block[132]);
        if (block[2] != static_cast<uint8_t>(0xFF - block[1]) || XmodemCrc(data) != crc) {
            WriteAll(1, &kNak, 1);
            continue;
        }
        if (block[1] == static_cast<uint8_t>(expected)) {
            file.insert(file.end(), data.begin(), data.end());
            ++expected;
        }
        WriteAll(1, &kAck, 1);
    }
    return 1;
}

// The other end of the line limit: answers every 133 bytes with one byte.
int RunPong() {
    uint8_t block[kXmodemBlockSize];
    while (ReadExactly(0, block, sizeof block, 10000)) {
        if (!WriteAll(1, &kAck, 1)) {
            return 1;
        }
    }
    return 0;
}

// ---- The senders ----

struct Received {
    double seconds = 0;
    size_t blocks = 0;
};

// The receiver's result when it took the whole file.
std::optional<Received> CheckReceived(const testsupport::TempFolder& folder) {
    std::string result;
    std::string bytes;
    if (!ReadWholeFile(folder.File("result.txt"), result) ||
        !ReadWholeFile(folder.File("received.bin"), bytes)) {
        return std::nullopt;
    }
    std::vector<uint8_t> expected = Firmware();
    expected.resize(BlockCount() * kXmodemDataSize, kXmodemPadding);
    if (std::vector<uint8_t>(bytes.begin(), bytes.end()) != expected) {
        return std::nullopt;
    }
    Received received;
    received.seconds = std::strtod(result.c_str(), nullptr);
    received.blocks = BlockCount();
    return received;
}

void RemoveResults(const testsupport::TempFolder& folder) {
    std::remove(folder.File("result.txt").c_str());
    std::remove(folder.File("received.bin").c_str());
}

int StartReceiver(const Terminal& terminal, const testsupport::TempFolder& folder) {
    return bench::SpawnOn(
        {"/proc/self/exe", "--receiver", folder.File("received.bin"), folder.File("result.txt")},
        terminal.Master(), folder.Path());
}

// Runs the firmware job on the terminal's other side, its lines taken as often as the program's
// progress dialog takes them; `onLine` sees them.
bool RunJob(const std::string& path, uint32_t answerMs,
            const std::function<void(const std::string&)>& onLine) {
    ChannelTimings timings;
    timings.softAnswerMs = answerMs;
    timings.softFinalAnswerMs = 10;
    BootLoaderSession session(path, timings);
    CUploadOnlyHost host(session.connector);
    CLoadSoftwareProcessor job(host, Firmware(), false);
    job.SetBlockSize(0);
    RunJobCollecting(job, session.connector, onLine, kLimitMs, kDialogPollMs);
    return true;
}

std::optional<double> JobToReceiver(const testsupport::TempFolder& folder) {
    RemoveResults(folder);
    Terminal terminal;
    const int receiver = StartReceiver(terminal, folder);
    RunJob(terminal.Path(), 2000, [](const std::string&) {});
    if (!testsupport::ReapChild(receiver, kLimitMs)) {
        return std::nullopt;
    }
    std::optional<Received> received = CheckReceived(folder);
    return received ? std::optional<double>(received->seconds) : std::nullopt;
}

std::optional<double> SxToReceiver(const testsupport::TempFolder& folder) {
    RemoveResults(folder);
    Terminal terminal;
    const int receiver = StartReceiver(terminal, folder);
    const int side = ::open(terminal.Path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    const int sender = bench::SpawnOn({"sx", "-b", "-q", "firmware.sbin"}, side, folder.Path());
    ::close(side);
    const bool received = testsupport::ReapChild(receiver, kLimitMs);
    testsupport::ReapChild(sender, 2000);
    std::optional<Received> result = received ? CheckReceived(folder) : std::nullopt;
    return result ? std::optional<double>(result->seconds) : std::nullopt;
}

std::optional<double> PtyPingPong(const testsupport::TempFolder& folder) {
    Terminal terminal;
    const int pong = bench::SpawnOn({"/proc/self/exe", "--pong"}, terminal.Master(), folder.Path());
    const int side = ::open(terminal.Path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    ::tcgetattr(side, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(side, TCSANOW, &settings);
    std::array<uint8_t, kXmodemBlockSize> block{};
    uint8_t answer = 0;
    bool ok = true;
    const auto start = Clock::now();
    for (size_t i = 0; i < BlockCount() && ok; ++i) {
        block = BuildXmodemBlock(Firmware(), i);
        ok = WriteAll(side, block.data(), block.size()) && ReadExactly(side, &answer, 1, 5000);
    }
    const double seconds = bench::SecondsSince(start);
    ::close(side);
    testsupport::ReapChild(pong, 5000);
    return ok ? std::optional<double>(seconds) : std::nullopt;
}

// The job to lrzsz's rx: the time from the first block to the end, less the time-outs, which
// are counted (a gap of a second or more between two blocks' progress lines).
struct RxRun {
    double seconds = 0;
    int timeouts = 0;
    double timeoutSeconds = 0;
};

std::optional<RxRun> JobToRx(const testsupport::TempFolder& folder) {
    std::remove(folder.File("received.bin").c_str());
    Terminal terminal;
    int rx = -1;
    RxRun run;
    Clock::time_point firstBlock;
    Clock::time_point lastBlock;
    RunJob(terminal.Path(), 7000, [&](const std::string& line) {
        const auto now = Clock::now();
        if (line == "0|-1|Синхронизация ..." && rx < 0) {
            rx = bench::SpawnOn({"rx", "-c", "-b", "-q", "received.bin"}, terminal.Master(),
                                folder.Path());
        }
        if (line.rfind("0|-1|ПАКЕТ: ", 0) == 0) {
            if (line == "0|-1|ПАКЕТ: 1") {
                firstBlock = now;
            } else if (now - lastBlock >= std::chrono::seconds(1)) {
                ++run.timeouts;
                run.timeoutSeconds += std::chrono::duration<double>(now - lastBlock).count();
            }
            lastBlock = now;
        }
        if (line.rfind("0|-1|Завершение записи", 0) == 0) {
            run.seconds = std::chrono::duration<double>(now - firstBlock).count();
        }
    });
    const bool ended = testsupport::ReapChild(rx, kLimitMs);
    std::string bytes;
    ReadWholeFile(folder.File("received.bin"), bytes);
    std::vector<uint8_t> expected = Firmware();
    expected.resize(BlockCount() * kXmodemDataSize, kXmodemPadding);
    if (!ended || std::vector<uint8_t>(bytes.begin(), bytes.end()) != expected) {
        return std::nullopt;
    }
    run.seconds -= run.timeoutSeconds;
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--receiver") == 0) {
        return RunReceiver(argv[2], argv[3]);
    }
    if (argc == 2 && std::strcmp(argv[1], "--pong") == 0) {
        return RunPong();
    }
    const int rounds = bench::RoundsFromArguments(argc, argv, 6);
    testsupport::TempFolder folder;
    ScopedLogFolder logFolder(folder.Path());
    const std::vector<uint8_t>& file = Firmware();
    if (!WriteFileAtomically(folder.File("firmware.sbin"), std::string(file.begin(), file.end()))) {
        return 1;
    }
    std::printf("firmware file %zu bytes, %zu blocks\n", file.size(), BlockCount());
    const double perBlock = 1e6 / static_cast<double>(BlockCount());

    bench::PrintHeader("XMODEM to our receiver and the line's limit");
    bench::Pair limit = bench::RunInterleaved(
        rounds, [&] { return JobToReceiver(folder); }, [&] { return PtyPingPong(folder); });
    bench::PrintPair("XMODEM-CRC 1 MiB, per block", "firmware job to our receiver",
                     "pty ping-pong 133 + 1 bytes", limit, "us", perBlock);
    bench::PrintPair("XMODEM-CRC 1 MiB, whole file", "firmware job to our receiver",
                     "pty ping-pong 133 + 1 bytes", limit, "s", 1);

    bench::PrintHeader("XMODEM to our receiver: the job and lrzsz sx");
    bench::Pair sx = bench::RunInterleaved(
        rounds, [&] { return JobToReceiver(folder); }, [&] { return SxToReceiver(folder); });
    bench::PrintPair("XMODEM-CRC 1 MiB, whole file", "firmware job to our receiver",
                     "lrzsz sx to our receiver", sx, "s", 1);

    bench::PrintHeader("the firmware job to lrzsz rx");
    std::vector<double> rxSeconds;
    int timeouts = 0;
    double timeoutSeconds = 0;
    // rx's time-outs make its runs long: "--rx-rounds N" (default 1).
    int rxRounds = 1;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rx-rounds") == 0) {
            rxRounds = std::clamp(std::atoi(argv[i + 1]), 0, 20);
        }
    }
    for (int round = 0; round < rxRounds; ++round) {
        if (std::optional<RxRun> run = JobToRx(folder)) {
            rxSeconds.push_back(run->seconds);
            timeouts += run->timeouts;
            timeoutSeconds += run->timeoutSeconds;
        }
    }
    bench::PrintSingle("firmware job to lrzsz rx, time-outs left out", rxSeconds, "s", 1);
    std::printf("  rx time-outs: %d in all, %.1f s left out\n", timeouts, timeoutSeconds);
    return 0;
}
