/*
 * Runs the configurator's Port channel through whole jobs against a simulated transmitter on
 * serial lines. The lines are a simulator pseudo-terminal, a speed with no termios constant, and a
 * socat pair of pseudo-terminals. It also checks the lines reported when a port cannot be opened,
 * either because it is busy or because it does not exist. UsePort writes the port and speed into
 * the "Channel.Port" config section that the channel reads, then prepares the job. Each simulator
 * shares the fixture's device engine, and RunWholeJob is given that same engine.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChannelSession.h"
#include "LineFrontEnd.h"
#include "ScopedLogFolder.h"
#include "TempFolder.h"
#include "WaitLimit.h"
#include "base/Config.h"
#include "channels/PortConnectorDevice.h"
#include "channels/serial/CommPort.h"

// Passed to posix_spawnp so socat runs with this process's environment.
extern char** environ;

namespace {

// The configurator's Port channel (a direct adapter) against the simulated transmitter on a
// serial line.
class PortChannelEndToEnd : public ::testing::Test {
protected:
    void UsePort(const std::string& port, const std::string& speed = "115200") {
        config.SetValue("Channel.Port", "Port", port);
        config.SetValue("Channel.Port", "Speed", speed);
        // The job is prepared only after both values are in the config, so it opens the port given
        // here.
        PrepareJob(connector, channel);
    }

    testsupport::TempFolder folder;
    ScopedLogFolder logFolder{folder.Path()};
    // A shared pointer, so each simulator and RunWholeJob work with the same engine.
    std::shared_ptr<devsim::CDeviceEngine> engine = std::make_shared<devsim::CDeviceEngine>();
    CConfig config;
    // Holds a pointer to config, which is declared first and so is destroyed after the channel.
    CPortConnectorDevice channel{&config, "Channel.Port"};
    CConnector connector;
};

TEST_F(PortChannelEndToEnd, WholeJobOverAPseudoTerminal) {
    devsim::CSerialDeviceSimulator simulator(engine);
    std::string error;
    ASSERT_TRUE(simulator.Start(error)) << error;
    UsePort(simulator.GetPath());
    RunWholeJob(connector, *engine, "Соединение через адаптер");
    EXPECT_EQ(simulator.GetFrameCount(), 4);
}

TEST_F(PortChannelEndToEnd, WholeJobAtASpeedThatTermiosHasNoConstantFor) {
    devsim::CSerialDeviceSimulator simulator(engine);
    std::string error;
    ASSERT_TRUE(simulator.Start(error)) << error;
    UsePort(simulator.GetPath(), "14400");
    RunWholeJob(connector, *engine, "Соединение через адаптер");
}

TEST_F(PortChannelEndToEnd, APortThatCannotBeOpenedSaysWhy) {
    devsim::CSerialDeviceSimulator simulator(engine);
    std::string error;
    ASSERT_TRUE(simulator.Start(error)) << error;
    // Holding the simulator's line open makes the channel's own open find it busy.
    CCommPort holder;  // another user of the line
    ASSERT_TRUE(holder.Open(simulator.GetPath(), 9600));

    // Each case pairs a port with the reason expected in the failure line: a busy line, then a
    // path that does not exist.
    const std::pair<std::string, std::string> cases[] = {
        {simulator.GetPath(), simulator.GetPath() + " занят другой программой"},
        {"/dev/irvak-no-such-port", "/dev/irvak-no-such-port не существует"},
    };
    // The same connector is reconfigured for each case; each failed open must report exactly the
    // opening line and one failure line.
    for (const auto& [port, reason] : cases) {
        UsePort(port);
        EXPECT_FALSE(connector.Open());
        EXPECT_EQ(
            TakeLines(connector),
            (std::vector<std::string>{"0|-1|Открытие соединения (Соединение через адаптер) ...",
                                      "2|-1|Невозможно открыть порт: " + reason}));
    }
}

// socat joins two pseudo-terminals: the simulator serves one end, the configurator opens the
// other, and neither wrote the line between them.
class SocatPair {
public:
    explicit SocatPair(const std::string& folder)
        : deviceEnd_(folder + "/device"), programEnd_(folder + "/program") {
        // socat's link option makes each allocated pseudo-terminal reachable at a fixed path in
        // the folder, and raw with echo=0 passes bytes unchanged and unechoed.
        std::vector<std::string> args = {"socat", "pty,raw,echo=0,link=" + deviceEnd_,
                                         "pty,raw,echo=0,link=" + programEnd_};
        // argv points into args, which outlives the spawn call, and ends with the null entry that
        // posix_spawnp requires.
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        if (::posix_spawnp(&pid_, "socat", nullptr, nullptr, argv.data(), environ) != 0) {
            // With pid -1 the destructor sends no signal, and ready_ stays false, so the test
            // stops at its IsReady check.
            pid_ = -1;
            return;
        }
        // socat creates the links asynchronously; the pair counts as ready only once both paths
        // exist.
        ready_ = testsupport::WaitUntil([this] {
            struct stat info {};
            return ::stat(deviceEnd_.c_str(), &info) == 0 &&
                   ::stat(programEnd_.c_str(), &info) == 0;
        });
    }
    ~SocatPair() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    bool IsReady() const { return ready_; }
    const std::string& DeviceEnd() const { return deviceEnd_; }
    const std::string& ProgramEnd() const { return programEnd_; }

private:
    std::string deviceEnd_;
    std::string programEnd_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

TEST_F(PortChannelEndToEnd, WholeJobThroughASocatPair) {
    SocatPair line(folder.Path());
    ASSERT_TRUE(line.IsReady()) << "socat did not make its pseudo-terminals";
    devsim::CSerialDeviceSimulator simulator(engine);
    std::string error;
    ASSERT_TRUE(simulator.StartOn(line.DeviceEnd(), error)) << error;
    UsePort(line.ProgramEnd());
    RunWholeJob(connector, *engine, "Соединение через адаптер");
}

}  // namespace
