/*
 * Exercises CCommPort on pseudo-terminals: bytes both ways, handing reads between the reader
 * thread and a caller, the termios settings and speed set on open and restored on close, modem
 * line control, the reason given when opening fails, and waits that Close releases. Each test
 * makes its own PseudoTerminal and reads or inspects the master end through its descriptor.
 * RecordingPort collects what OnByte hands over, so a test can wait for a byte count and see which
 * thread handed over each byte.
 */
#include "channels/serial/CommPort.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <grp.h>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FileConditions.h"
#include "PseudoTerminal.h"
#include "TempFolder.h"
#include "WaitLimit.h"
#include "channels/serial/LineSpeed.h"

namespace {

using devsim::PseudoTerminal;

class RecordingPort : public CCommPort {
public:
    // Close runs here while bytes_, lock_ and changed_ still exist; a base class destructor would
    // only run after they are destroyed.
    ~RecordingPort() override { Close(); }

    // Waits until at least count bytes have arrived or the time runs out, and returns what has
    // arrived either way; with a timeout of 0 it just returns the current record.
    std::string WaitFor(size_t count, int timeoutMs) {
        std::unique_lock<std::mutex> lock(lock_);
        changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [&] { return bytes_.size() >= count; });
        return bytes_;
    }

protected:
    // Records the byte and the calling thread's id together under the lock; the notify comes after
    // the lock is released.
    void OnByte(uint8_t byte) override {
        {
            std::lock_guard<std::mutex> lock(lock_);
            bytes_ += static_cast<char>(byte);
            threads_.push_back(std::this_thread::get_id());
        }
        changed_.notify_all();
    }

public:
    // The threads that handed each byte over.
    std::vector<std::thread::id> Threads() {
        std::lock_guard<std::mutex> lock(lock_);
        return threads_;
    }

private:
    std::vector<std::thread::id> threads_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::string bytes_;
};

TEST(CommPort, CarriesBytesBothWaysOnAPseudoTerminal) {
    PseudoTerminal line;
    RecordingPort port;
    ASSERT_TRUE(port.Open(line.Path(), 115200)) << port.GetOpenFailure();
    EXPECT_EQ(port.GetPath(), line.Path());

    // The length 7 is given explicitly so the leading NUL is kept; 0x11 and 0x13 are the XON and
    // XOFF characters.
    std::string binary("\x00\x11\x13\xFF\r\n+", 7);  // no flow control, no translation
    ASSERT_TRUE(port.Write(binary.data(), binary.size()));
    EXPECT_EQ(line.Read(binary.size(), testsupport::kWaitLimitMs), binary);

    ASSERT_TRUE(line.Write(binary));
    EXPECT_EQ(port.WaitFor(binary.size(), testsupport::kWaitLimitMs), binary);
    EXPECT_TRUE(port.Close());
    EXPECT_FALSE(port.IsOpen());
}

TEST(CommPort, ACallerMayReadInPlaceOfTheReaderThreadAndHandBackToIt) {
    PseudoTerminal line;
    RecordingPort port;
    EXPECT_FALSE(port.ReadOnCaller(0)) << "a closed port cannot be read";
    ASSERT_TRUE(port.Open(line.Path(), 115200)) << port.GetOpenFailure();
    EXPECT_TRUE(port.ReadOnCaller(0));  // holds the reader thread; nothing has come
    ASSERT_TRUE(line.Write("abc"));
    // The held reader thread delivers nothing, so this thread polls ReadOnCaller until all three
    // bytes are recorded.
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        port.ReadOnCaller(50);
        return port.WaitFor(3, 0).size() >= 3;
    }));
    EXPECT_EQ(port.WaitFor(3, 0), "abc");
    for (std::thread::id reader : port.Threads()) {
        EXPECT_EQ(reader, std::this_thread::get_id()) << "the held reader thread read nothing";
    }

    // Once resumed, the reader thread delivers again, so the last recorded byte comes from a
    // thread other than this one.
    port.ResumeReader();
    ASSERT_TRUE(line.Write("de"));
    EXPECT_EQ(port.WaitFor(5, testsupport::kWaitLimitMs), "abcde");
    EXPECT_NE(port.Threads().back(), std::this_thread::get_id());

    // Holds the reader once more right before Close.
    port.ReadOnCaller(0);
    EXPECT_TRUE(port.Close()) << "a held reader thread still ends";
}

TEST(CommPort, SetsRawEightNOneAndRestoresTheSettingsOnClose) {
    PseudoTerminal line;
    termios before{};
    ASSERT_EQ(::tcgetattr(line.MasterFd(), &before), 0);
    // Echo, canonical mode and 1200 baud are set first, so Open must change each of them and Close
    // must bring them back.
    before.c_lflag |= ECHO | ICANON;
    ::cfsetospeed(&before, B1200);
    ::cfsetispeed(&before, B1200);
    ASSERT_EQ(::tcsetattr(line.MasterFd(), TCSANOW, &before), 0);

    CCommPort port;
    ASSERT_TRUE(port.Open(line.Path(), 19200)) << port.GetOpenFailure();
    termios during{};
    ASSERT_EQ(::tcgetattr(line.MasterFd(), &during), 0);
    // Raw 8N1 at 19200: eight data bits, no parity, one stop bit, no hardware or software flow
    // control, CLOCAL so modem status lines are ignored, and no echo or canonical line editing.
    EXPECT_EQ(::cfgetospeed(&during), static_cast<speed_t>(B19200));
    EXPECT_EQ(during.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(during.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_NE(during.c_cflag & CLOCAL, 0u);
    EXPECT_EQ(during.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_EQ(during.c_lflag & (ECHO | ICANON), 0u);

    port.Close();
    termios after{};
    ASSERT_EQ(::tcgetattr(line.MasterFd(), &after), 0);
    EXPECT_EQ(::cfgetospeed(&after), static_cast<speed_t>(B1200));
    EXPECT_NE(after.c_lflag & ECHO, 0u);
}

TEST(CommPort, ModemLinesOfAPseudoTerminalAreNotFatal) {
    PseudoTerminal line;
    CCommPort port;
    EXPECT_FALSE(port.SetLine(CCommPort::LineFunction::SetDtr));  // closed
    ASSERT_TRUE(port.Open(line.Path(), 9600));
    // All four line functions must report success on a pseudo-terminal.
    for (auto f : {CCommPort::LineFunction::SetDtr, CCommPort::LineFunction::ClearDtr,
                   CCommPort::LineFunction::SetRts, CCommPort::LineFunction::ClearRts}) {
        EXPECT_TRUE(port.SetLine(f));
    }
}

TEST(CommPort, OpensAtEverySpeedOfTheSettings) {
    PseudoTerminal line;
    // One pseudo-terminal is opened at each speed of kSettingsSpeeds; GetLineSpeed reads the speed
    // back from the master end, and a one-byte write checks that the line carries data at it.
    for (int speed : kSettingsSpeeds) {
        CCommPort port;
        ASSERT_TRUE(port.Open(line.Path(), speed)) << speed << ": " << port.GetOpenFailure();
        EXPECT_EQ(GetLineSpeed(line.MasterFd()), speed);
        ASSERT_TRUE(port.Write("x", 1));
        EXPECT_EQ(line.Read(1, testsupport::kWaitLimitMs), "x") << speed;
    }
}

TEST(CommPort, ClosingRestoresTheSpeedTheLineHad) {
    // The pairs raise and lower the speed, with 14400 on either side of a change.
    const std::pair<int, int> cases[] = {{1200, 14400}, {14400, 19200}, {14400, 7200}};
    for (const auto& [before, during] : cases) {
        PseudoTerminal line;
        ASSERT_TRUE(SetLineSpeed(line.MasterFd(), before));
        CCommPort port;
        ASSERT_TRUE(port.Open(line.Path(), during)) << port.GetOpenFailure();
        EXPECT_EQ(GetLineSpeed(line.MasterFd()), during);
        port.Close();
        EXPECT_EQ(GetLineSpeed(line.MasterFd()), before) << before << " -> " << during;
    }
}

// One opening that must fail: the port value, the speed, and a text the failure message must
// contain.
struct FailureCase {
    std::string port;
    int speed;
    std::string expected;
};

TEST(CommPort, SaysWhyAPortCannotBeOpened) {
    testsupport::TempFolder folder;
    std::string plainFile = folder.Write("plain", "x");
    PseudoTerminal line;
    // A missing path, a value that is neither a path nor "COMn" (SerialPortPath gives no port for
    // "ttyUSB0"), a regular file, and speed 0 on a real pseudo-terminal.
    const FailureCase cases[] = {
        {"/dev/irvak-no-such-port", 9600, "/dev/irvak-no-such-port не существует"},
        {"ttyUSB0", 9600, "неизвестное имя порта \"ttyUSB0\""},
        {plainFile, 9600, plainFile + " не является последовательным портом"},
        {line.Path(), 0, "скорость 0 не поддерживается"},
    };
    for (const FailureCase& c : cases) {
        CCommPort port;
        EXPECT_FALSE(port.Open(c.port, c.speed)) << c.port;
        EXPECT_NE(port.GetOpenFailure().find(c.expected), std::string::npos)
            << port.GetOpenFailure();
        EXPECT_FALSE(port.IsOpen());
    }
    // A failed set-up releases the port again.
    CCommPort port;
    EXPECT_TRUE(port.Open(line.Path(), 9600)) << port.GetOpenFailure();
}

TEST(CommPort, APortWithoutPermissionNamesTheOwningGroup) {
    PseudoTerminal line;
    struct stat info {};
    // The expected text names the group that owns the device; every permission bit is then
    // removed, which ScopedFilePermissions must make effective.
    ASSERT_EQ(::stat(line.Path().c_str(), &info), 0);
    const group* owner = ::getgrgid(info.st_gid);
    ASSERT_NE(owner, nullptr);
    const std::string expected = "нет прав доступа к " + line.Path() +
                                 " (пользователь должен входить в группу " + owner->gr_name + ")";
    // Even the superuser obeys the permission bits here.
    testsupport::ScopedFilePermissions permissions;
    ASSERT_TRUE(permissions.IsActive());
    ASSERT_EQ(::chmod(line.Path().c_str(), 0), 0);
    CCommPort port;
    EXPECT_FALSE(port.Open(line.Path(), 9600));
    // The failure text is taken and the mode restored, permission bits only, before the
    // comparison.
    const std::string failure = port.GetOpenFailure();
    ::chmod(line.Path().c_str(), info.st_mode & 07777);
    EXPECT_EQ(failure, expected);
}

TEST(CommPort, APortHeldByAnotherProcessIsBusy) {
    PseudoTerminal line;
    int release[2];
    int ready[2];
    ASSERT_EQ(::pipe(release), 0);
    ASSERT_EQ(::pipe(ready), 0);
    // The child opens the port, reports '1' or '0' through ready, then holds it until the parent
    // writes to release; the parent's open in between must fail as busy.
    pid_t pid = ::fork();
    // In the child, _exit ends the process without running atexit handlers or flushing stdio
    // buffers copied from the test process.
    if (pid == 0) {
        CCommPort holder;
        char c = holder.Open(line.Path(), 9600) ? '1' : '0';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(release[0], &c, 1);
        holder.Close();
        ::_exit(0);
    }
    char opened = 0;
    ASSERT_EQ(::read(ready[0], &opened, 1), 1);
    ASSERT_EQ(opened, '1');

    CCommPort port;
    EXPECT_FALSE(port.Open(line.Path(), 9600));
    EXPECT_EQ(port.GetOpenFailure(), line.Path() + " занят другой программой");

    char c = 'x';
    ASSERT_EQ(::write(release[1], &c, 1), 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    for (int fd : {release[0], release[1], ready[0], ready[1]}) {
        ::close(fd);
    }
    // Once the child has closed and been reaped, the same port opens again.
    EXPECT_TRUE(port.Open(line.Path(), 9600)) << port.GetOpenFailure();
}

TEST(CommPort, CloseReleasesAWaiterAndAWriteToALostLineFails) {
    PseudoTerminal line;
    CCommPort port;
    EXPECT_FALSE(port.WaitAnswer(100));  // closed: no wait
    ASSERT_TRUE(port.Open(line.Path(), 9600));

    // SignalAnswer leaves one pending signal: the first WaitAnswer takes it and the second finds
    // none.
    port.SignalAnswer();
    EXPECT_TRUE(port.WaitAnswer(100));
    EXPECT_FALSE(port.WaitAnswer(100));

    auto start = std::chrono::steady_clock::now();
    // The waiter asks for four times the wait limit; Close after about 20 ms must end it, shown by
    // the elapsed time staying under kWaitLimit.
    auto waiter = std::async(std::launch::async,
                             [&] { return port.WaitAnswer(4 * testsupport::kWaitLimitMs); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    port.Close();
    waiter.get();
    EXPECT_LT(std::chrono::steady_clock::now() - start, testsupport::kWaitLimit);  // not its wait

    ASSERT_TRUE(port.Open(line.Path(), 9600));
    // Closing the test's end of the pseudo-terminal loses the line, so a write through the
    // still-open port must fail.
    line.Close();
    const char data[] = "lost";
    EXPECT_FALSE(port.Write(data, 4));
}

}  // namespace
