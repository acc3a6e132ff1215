/*
 * Tests the device simulator at four levels. Scenario parsing and password-key derivation are
 * checked as pure functions. CDeviceEngine is fed transparent bodies and raw packets directly, and
 * the test then inspects the request log, rejection count and keys it keeps. The SimWire frame
 * encoder and incremental reader are checked next. Last, the built simulator executable runs as a
 * child process and is reached by a real CConnector over TCP or a pseudo-terminal. The executable
 * tests depend on the child printing its endpoint as its first stdout line, which RunningSimulator
 * captures before the test parses it.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "DeviceEngine.h"
#include "DeviceScenario.h"
#include "NetSession.h"
#include "ScopedLogFolder.h"
#include "SimWire.h"
#include "TcpDeviceSimulator.h"
#include "TempFolder.h"
#include "WaitLimit.h"
#include "base/Config.h"
#include "base/LogFile.h"
#include "channels/PortConnectorDevice.h"
#include "protocol/Connector.h"
#include "protocol/RequestPacket.h"

namespace {

using devsim::CDeviceEngine;
using devsim::DeviceScenario;
using devsim::SimRequest;

// Only the first eight bytes of the password count: shorter ones are padded with blanks and longer
// ones are cut. Those bytes are then mixed with the DeviceID, so the second and third rows must
// give the same key as the first.
TEST(Scenario, PasswordKey) {
    struct Case {
        std::string password;
        uint32_t deviceId;
        uint32_t key;
    };
    // "85207   " = 38 35 32 30 | 37 20 20 20: 0x30323538 ^ 0x20202037 ^ 1234.
    const Case cases[] = {
        {"85207", 1234, 0x101211DD},
        {"85207   ", 1234, 0x101211DD},          // padding is blanks
        {"85207   XYZ", 1234, 0x101211DD},       // cut to 8
        {"abc", 0, 0x20636261 ^ 0x20202020},     // 3 characters and 5 blanks
        {"Пароль", 0, 0xEEF0E0CF ^ 0x2020FCEB},  // windows-1251 bytes
    };
    for (const Case& c : cases) {
        // Streaming the password into the failure message makes a failing row name itself.
        EXPECT_EQ(devsim::DerivePasswordKey(c.password, c.deviceId), c.key) << c.password;
    }
}

// Lines end in CRLF. Block values are hex bytes in either case with blanks between whole bytes
// ignored, as the "2.18= AA 3C00  01 " line shows.
TEST(Scenario, ReadsAnIniFile) {
    const char* text =
        "[Device]\r\nDeviceID=77\r\nPassword=1111\r\nAddress=1\r\nModel=12\r\n"
        "Version=3.14.B.2\r\nAddressed=1\r\n[Children]\r\n2=7,1.0.C.9\r\n"
        "[Blocks]\r\n1.16=0A0b0C\r\n2.18= AA 3C00  01 \r\n[Results]\r\n59=7\r\n"
        "[Station]\r\nState=alarm\r\n";
    DeviceScenario scenario;
    std::string error;
    ASSERT_TRUE(devsim::ParseScenario(text, scenario, error)) << error;
    EXPECT_EQ(scenario.deviceId, 77);
    EXPECT_EQ(scenario.password, "1111");
    EXPECT_EQ(scenario.address, 1);
    EXPECT_EQ(scenario.model, 12);
    // Version "3.14.B.2" keeps the numeric parts as numbers and the third part as its character
    // code.
    EXPECT_EQ(scenario.version, (std::array<uint8_t, 4>{3, 14, 'B', 2}));
    // A child entry is keyed by its address, and its value "7,1.0.C.9" carries the model then the
    // version.
    ASSERT_EQ(scenario.children.count(2), 1u);
    EXPECT_EQ(scenario.children[2].model, 7);
    EXPECT_EQ(scenario.children[2].version[2], 'C');
    // Blocks are keyed by the (address, code) pair taken from "1.16".
    const std::vector<uint8_t>& block = scenario.blocks[std::make_pair(1, 16)];
    EXPECT_EQ(block, (std::vector<uint8_t>{0x0A, 0x0B, 0x0C}));
    EXPECT_EQ(scenario.blocks[std::make_pair(2, 18)],
              (std::vector<uint8_t>{0xAA, 0x3C, 0x00, 0x01}));
    EXPECT_EQ(scenario.results[59], 7);
    EXPECT_EQ(scenario.station, devsim::StationState::kAlarm);

    // Each bad text breaks one rule: a non-numeric model, a two-part version, an odd number of hex
    // digits, a blank splitting a byte, a child without a version, and an unknown station state.
    // Every failure must also fill in the error text.
    for (const char* bad :
         {"[Device]\r\nModel=x\r\n", "[Device]\r\nVersion=1.2\r\n", "[Blocks]\r\n1.16=0A0\r\n",
          "[Blocks]\r\n1.16=0A0 B\r\n", "[Children]\r\n2=7\r\n", "[Station]\r\nState=maybe\r\n"}) {
        DeviceScenario s;
        EXPECT_FALSE(devsim::ParseScenario(bad, s, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    DeviceScenario s;
    // An unreadable file is reported as a failure rather than as an empty scenario.
    EXPECT_FALSE(devsim::LoadScenarioFile("/nonexistent/scenario.ini", s, error));
}

// Turns a missing answer into the single byte 0xEE, so one EXPECT_EQ covers both outcomes and a
// missing answer shows up as a readable mismatch.
std::vector<uint8_t> Body(const std::optional<std::vector<uint8_t>>& answer) {
    return answer.value_or(std::vector<uint8_t>{0xEE});
}

// Each body starts with address and command code, and every answer echoes both and then adds a
// result byte. DeviceID 1234 is what a default-built scenario accepts, and 0xD2 0x04 in the type
// answer is 1234 little-endian.
TEST(Engine, CommandsThroughTheTransparentPath) {
    DeviceScenario scenario;
    scenario.children[3] = {9, {2, 0, 'D', 1}};
    scenario.results[59] = 7;
    CDeviceEngine engine(scenario);
    const uint8_t typeQuery[] = {3, 14};
    // Address, code, result, then DeviceID, the child's model and version.
    EXPECT_EQ(Body(engine.HandleTransparent(1234, 9, typeQuery, 2)),
              (std::vector<uint8_t>{3, 14, 0, 0xD2, 0x04, 0, 0, 9, 2, 0, 'D', 1}));
    // Code 17 stores the bytes after address and code, and code 18 at the same address reads them
    // back.
    const uint8_t write[] = {0, 17, 0xAA, 0xBB};
    EXPECT_EQ(Body(engine.HandleTransparent(1234, 9, write, 4)), (std::vector<uint8_t>{0, 17, 0}));
    const uint8_t read[] = {0, 18};
    EXPECT_EQ(Body(engine.HandleTransparent(1234, 9, read, 2)),
              (std::vector<uint8_t>{0, 18, 0, 0xAA, 0xBB}));
    const uint8_t readOther[] = {3, 18};  // blocks are kept per address
    EXPECT_EQ(Body(engine.HandleTransparent(1234, 9, readOther, 2)),
              (std::vector<uint8_t>{3, 18, 0}));
    // Address 5 is neither the transmitter nor a child, so the answer carries result 2 and no
    // data.
    const uint8_t unknownAddress[] = {5, 14};
    EXPECT_EQ(Body(engine.HandleTransparent(1234, 9, unknownAddress, 2)),
              (std::vector<uint8_t>{5, 14, 2}));
    // The restart code answers with scenario.results[59], here 7, instead of 0.
    const uint8_t restart[] = {0, 59, 0, 0, 0, 0};
    EXPECT_EQ(Body(engine.HandleTransparent(1234, 9, restart, 6)),
              (std::vector<uint8_t>{0, 59, 7}));
    // Another DeviceID gets no answer at all and only bumps the rejected count.
    EXPECT_FALSE(engine.HandleTransparent(4321, 9, typeQuery, 2).has_value());
    EXPECT_EQ(engine.GetRejectedCount(), 1);

    // A registered handler replaces the answer for code 28. Its SimAnswer result goes after
    // address and code, and its bytes follow.
    engine.SetCommandHandler(28, [](const SimRequest& r) {
        return devsim::SimAnswer{0, {static_cast<uint8_t>(r.address), 1, 1, 5}};
    });
    const uint8_t configuration[] = {0, 28};
    EXPECT_EQ(Body(engine.HandleTransparent(1234, 9, configuration, 2)),
              (std::vector<uint8_t>{0, 28, 0, 0, 1, 1, 5}));
    // A silent fault matching kind 9 and code 28 suppresses the answer the handler would otherwise
    // give.
    engine.AddFault({devsim::Fault::kSilent, 9, 28, 1, 0});
    EXPECT_FALSE(engine.HandleTransparent(1234, 9, configuration, 2).has_value());

    // Eight entries: the seven answered bodies plus the silenced one. The request from DeviceID
    // 4321 is not logged. Entry 1 is the write, whose data excludes address and code.
    auto requests = engine.GetRequests();
    ASSERT_EQ(requests.size(), 8u);
    EXPECT_EQ(requests[1].code, 17);
    EXPECT_EQ(requests[1].data, (std::vector<uint8_t>{0xAA, 0xBB}));
}

// With addressed false the body has no address byte. The answer starts with the code, and its 11
// bytes are one fewer than the 12 of the addressed type answer.
TEST(Engine, UnaddressedDevice) {
    DeviceScenario scenario;
    scenario.addressed = false;
    CDeviceEngine engine(scenario);
    const uint8_t typeQuery[] = {14};
    auto body = Body(engine.HandleTransparent(1234, 9, typeQuery, 1));
    ASSERT_EQ(body.size(), 11u);
    EXPECT_EQ(body[0], 14);
    // A request without an address is logged with address -1.
    EXPECT_EQ(engine.GetRequests()[0].address, -1);
}

// A packet is a 10-byte header, starting with the DeviceID and ending in two check bytes, followed
// by a payload sealed with a key.
TEST(Engine, PacketsNeedTheRightHeaderAndKey) {
    CDeviceEngine engine;
    // A command before any authentication cannot be opened.
    std::vector<uint8_t> packet = {0xD2, 0x04, 0, 0, 0, 0, 0, 0, 0xF2, 0xA6};
    std::vector<uint8_t> payload = {0x01, 0x00, 9, 0, 14};
    devsim::SealPayload(payload, 0x11111111);
    packet.insert(packet.end(), payload.begin(), payload.end());
    // An empty reply packet means the engine refused the packet.
    EXPECT_TRUE(engine.HandlePacket(packet.data(), packet.size()).packet.empty());
    // Authentication with the password key opens a session whose key answers.
    std::vector<uint8_t> auth = {0xD2, 0x04, 0, 0, 0, 0, 0, 0, 0xF2, 0xA6};
    // The last four bytes, 0xCAFEBABE little-endian, become the session key that seals the reply.
    std::vector<uint8_t> authPayload = {0x34, 0x12, 2, 0xBE, 0xBA, 0xFE, 0xCA};
    devsim::SealPayload(authPayload, 0x101211DD);
    auth.insert(auth.end(), authPayload.begin(), authPayload.end());
    devsim::PacketReply reply = engine.HandlePacket(auth.data(), auth.size());
    // Ten header bytes plus six sealed bytes, which open to a four-byte plain answer.
    ASSERT_EQ(reply.packet.size(), 10u + 6u);
    std::vector<uint8_t> plain;
    ASSERT_TRUE(devsim::OpenPayload(reply.packet.data() + 10, 6, 0xCAFEBABE, plain));
    EXPECT_EQ(plain, (std::vector<uint8_t>{0x34, 0x12, 2, 0}));
    EXPECT_EQ(engine.GetSessionKey(), 0xCAFEBABEu);
    // A wrong header CRC or another device ID is refused.
    auth[8] ^= 1;
    EXPECT_TRUE(engine.HandlePacket(auth.data(), auth.size()).packet.empty());
    EXPECT_EQ(engine.GetRejectedCount(), 2);
}

// "Пароль12" in windows-1251, as a password block carries it.
const std::vector<uint8_t> kNewPassword = {0xCF, 0xE0, 0xF0, 0xEE, 0xEB, 0xFC, 0x31, 0x32};
// Its key with DeviceID 1234: 0xEEF0E0CF ^ 0x3231FCEB ^ 1234.
constexpr uint32_t kNewPasswordKey = 0xDCC118F6;
// Both key constants are for DeviceID 1234.
constexpr uint32_t kOldPasswordKey = 0x101211DD;  // "85207" with DeviceID 1234

// The 24-byte block of command 141: the marker, the password, zeros.
std::vector<uint8_t> Block141(const std::vector<uint8_t>& password) {
    // Starts with 24 zeros so that any password shorter than 23 bytes leaves zero padding after
    // it.
    std::vector<uint8_t> block(24, 0);
    block[0] = 0xAA;
    std::copy(password.begin(), password.end(), block.begin() + 1);
    return block;
}

// Truncates the bytes, or zero-pads them when length is larger.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t length) {
    bytes.resize(length);
    return bytes;
}

// A connection password write to the transmitter replaces the key of the next authentication;
// one that the device refuses or does not answer, or one for a device behind the transmitter,
// leaves the key as it was. The station server's transparent path reaches the same device.
TEST(Engine, OnlyAPasswordWriteThatTheDeviceAcceptsChangesTheKey) {
    // A case with result nullopt expects no answer. A non-zero refusal is put into the scenario's
    // results so the device answers that result for the code. When lost is set, a silent fault
    // drops the request.
    const struct Case {
        const char* what;
        int address;
        int code;
        std::vector<uint8_t> block;
        std::optional<int> result;  // nothing: no answer
        uint32_t key;
        int refusal = 0;    // the scenario's result byte for the code
        bool lost = false;  // the request does not reach the device
    } cases[] = {
        {"141", 0, 141, Block141(kNewPassword), 0, kNewPasswordKey},
        {"13", 0, 13, kNewPassword, 0, kNewPasswordKey},
        {"141 of 8 bytes", 0, 141, Cut(Block141(kNewPassword), 8), 12, kOldPasswordKey},
        {"13 of 7 bytes", 0, 13, Cut(kNewPassword, 7), 12, kOldPasswordKey},
        {"13 to the panel at 2", 2, 13, kNewPassword, 0, kOldPasswordKey},
        {"141 refused", 0, 141, Block141(kNewPassword), 7, kOldPasswordKey, 7},
        {"141 lost", 0, 141, Block141(kNewPassword), std::nullopt, kOldPasswordKey, 0, true},
    };
    // Each case builds a fresh scenario and engine, so no key change carries over into the next
    // case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceScenario scenario;
        // A child at address 2 makes "13 to the panel at 2" reach a real device rather than an
        // unknown address.
        scenario.children[2] = {9, {2, 0, 'D', 1}};
        if (c.refusal != 0) {
            scenario.results[c.code] = c.refusal;
        }
        CDeviceEngine engine(scenario);
        if (c.lost) {
            engine.AddFault({devsim::Fault::kSilent, 9, c.code, 1, 0});
        }
        // Body = address, code, then the password block.
        std::vector<uint8_t> body = {static_cast<uint8_t>(c.address), static_cast<uint8_t>(c.code)};
        body.insert(body.end(), c.block.begin(), c.block.end());
        // Short writes, the 8-byte 141 and the 7-byte 13, are answered with result 12 and keep the
        // old key.
        const auto answer = engine.HandleTransparent(1234, 9, body.data(), body.size());
        if (c.result) {
            EXPECT_EQ(Body(answer),
                      (std::vector<uint8_t>{body[0], body[1], static_cast<uint8_t>(*c.result)}));
        } else {
            EXPECT_FALSE(answer.has_value());
        }
        // The key checked is the one the next authentication will need, whatever the answer was.
        EXPECT_EQ(engine.GetPasswordKey(), c.key);
    }
}

// Over TCP with the real connector: the session that writes the new password goes on with its
// session key; the next one authenticates with the new password only.
TEST(Engine, AfterAPasswordWriteOnlyTheNewPasswordOpensASession) {
    // The folders give the simulator's log files a place of their own for this test.
    testsupport::TempFolder folder;
    ScopedLogFolder logFolder(folder.Path());
    devsim::CTcpDeviceSimulator simulator{DeviceScenario{}};
    std::string error;
    // Start is given port 0, and the listening port is then read back through GetPort.
    ASSERT_TRUE(simulator.Start(0, error)) << error;
    {
        NetSession session(simulator.GetPort(), 1234, kOldPasswordKey);
        ASSERT_TRUE(session.connector.Open());
        // Code 14 after the 141 write still succeeds, so the session that wrote the password keeps
        // working with its own session key.
        for (const auto& [code, data] :
             {std::pair{141, Block141(kNewPassword)}, std::pair{14, std::vector<uint8_t>{}}}) {
            CRequestPacket packet;
            packet.InitCommand(0, code, testsupport::kWaitLimitMs);
            packet.GetPayload().AppendBytes(data.data(), data.size());
            ASSERT_TRUE(session.connector.Transact(&packet)) << code;
            EXPECT_EQ(packet.GetResultCode(), 0) << code;
        }
        EXPECT_TRUE(session.connector.Close());
    }
    // Once the session is closed, the engine holds the key of the new password.
    EXPECT_EQ(simulator.GetEngine().GetPasswordKey(), kNewPasswordKey);
    // The attempt with the old key is expected to fail. Its 20 ms timeout and shortened channel
    // timings keep that failure from waiting the full limit.
    for (const auto& [key, opens] : {std::pair{kOldPasswordKey, false}, {kNewPasswordKey, true}}) {
        NetSession session(simulator.GetPort(), 1234, key);
        session.connector.SetTimeout(opens ? testsupport::kWaitLimitMs : 20);
        session.channel.SetTimings(ChannelTimings{2});
        EXPECT_EQ(session.connector.Open(), opens) << std::hex << key;
        // Close is only checked for the session that opened.
        EXPECT_TRUE(!opens || session.connector.Close());
    }
}

// The expected frame starts with the magic bytes 'R' 'V' 'R' 'V' and ends in bytes that depend on
// the whole frame.
TEST(SimWire, FramesAndResynchronisation) {
    // The golden frame of the five bytes 01..05 from the device, written by hand.
    const std::vector<uint8_t> golden = {0x52, 0x56, 0x52, 0x56, 0x09, 0x00, 0x10,
                                         0x02, 0x77, 0x6F, 0x3F, 0xF4, 0x97};
    EXPECT_EQ(devsim::EncodeFrame(devsim::kFromDevice, {1, 2, 3, 4, 5}), golden);
    devsim::FrameReader reader;
    // A junk byte and a magic followed by an unacceptable length come before the golden frame, and
    // the reader must skip both.
    std::vector<uint8_t> stream = {0x00, 'R', 'V', 'R', 'V', 2, 0, 16, 1};  // junk, bad length
    stream.insert(stream.end(), golden.begin(), golden.end());
    // The last byte is held back to show that an incomplete frame yields nothing.
    reader.Push(stream.data(), stream.size() - 1);
    devsim::Frame frame;
    EXPECT_FALSE(reader.Next(frame));
    reader.Push(&stream.back(), 1);
    ASSERT_TRUE(reader.Next(frame));
    EXPECT_EQ(frame.data, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(frame.raw, golden);
    // Nothing left buffered shows that the junk and the false start were discarded, not kept.
    EXPECT_EQ(reader.Buffered(), 0u);

    // A line that delivers one byte at a time (a modem's data phase) splits the magic too.
    for (uint8_t byte : golden) {
        // Next is tried before every push, so the frame must appear only after its last byte.
        EXPECT_FALSE(reader.Next(frame));
        reader.Push(&byte, 1);
    }
    ASSERT_TRUE(reader.Next(frame));
    EXPECT_EQ(frame.raw, golden);
}

// The simulator executable, started with arguments; it dies with this test process even when
// the test crashes, and is stopped and waited for at the end.
class RunningSimulator {
public:
    // Runs the child with its stdout on a pipe and blocks until the child prints its first line or
    // closes its stdout. If pipe creation fails, no child is started.
    explicit RunningSimulator(std::vector<std::string> args) {
        int out[2];
        if (::pipe(out) != 0) {
            return;
        }
        // DEVICE_SIMULATOR_EXE comes from the build, and argv[0] is set to the same path.
        std::string exe = DEVICE_SIMULATOR_EXE;
        args.insert(args.begin(), exe);
        // argv points into args, which stays alive in this constructor until execv replaces the
        // child.
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        // In the child, PR_SET_PDEATHSIG sends SIGTERM if the test process dies first. stdout goes
        // to the pipe, and exit code 127 marks a failed exec.
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::execv(exe.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // The parent closes its write end first, so fgets sees end of file rather than hanging if
        // the child exits without printing.
        output_ = ::fdopen(out[0], "r");
        char line[256] = {};
        // A child that prints nothing leaves firstLine_ empty, which makes the sscanf in the tests
        // fail with that line shown.
        if (output_ != nullptr && std::fgets(line, sizeof(line), output_) != nullptr) {
            firstLine_ = line;
        }
    }
    // Stop runs before fclose so the child is stopped even when a test assertion returned early.
    ~RunningSimulator() {
        Stop();
        if (output_ != nullptr) {
            std::fclose(output_);
        }
    }
    // What it printed first: where the configurator reaches it.
    const std::string& FirstLine() const { return firstLine_; }
    // True when it ended cleanly on SIGTERM.
    bool Stop() {
        // The child is signalled and reaped only once, and later calls reuse the stored status.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, &status_, 0);
            pid_ = 0;
        }
        // Success needs a normal exit with code 0 after SIGTERM, not death by the signal.
        return WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
    }

private:
    // -1 before fork, 0 after reaping, so Stop never signals a process twice.
    pid_t pid_ = -1;
    int status_ = -1;
    // The read end of the pipe, kept open for the child's lifetime.
    FILE* output_ = nullptr;
    std::string firstLine_;
};

// The executable listens on 127.0.0.1, prints its port and serves a real connector, each of
// its transmitters by the DeviceID that the connector names.
TEST(Executable, ServesAConnectorUntilStopped) {
    // Two scenarios differ in DeviceID and model, so the model in each answer shows which
    // transmitter served the connector.
    testsupport::TempFolder folder;
    ScopedLogFolder logFolder(folder.Path());
    const std::string first = folder.Write("first.ini", "[Device]\r\nDeviceID=555\r\nModel=9\r\n");
    const std::string second =
        folder.Write("second.ini", "[Device]\r\nDeviceID=556\r\nModel=43\r\n");
    RunningSimulator simulator({"--scenario", first, "--scenario", second});
    unsigned port = 0;
    // The port is read from the first line; anything else fails the test with the line shown.
    ASSERT_EQ(std::sscanf(simulator.FirstLine().c_str(), "Listening on 127.0.0.1:%u", &port), 1)
        << simulator.FirstLine();
    // Asking for the second scenario first shows the choice follows the DeviceID, not the order of
    // the arguments.
    for (const auto& [deviceId, model] : {std::pair{556, 43}, std::pair{555, 9}}) {
        SCOPED_TRACE(deviceId);
        NetSession session(static_cast<uint16_t>(port), deviceId,
                           devsim::DerivePasswordKey("85207", static_cast<uint32_t>(deviceId)));
        CConnector& connector = session.connector;
        EXPECT_TRUE(connector.Open());
        CRequestPacket packet;
        packet.InitCommand(0, 14, testsupport::kWaitLimitMs);
        ASSERT_TRUE(connector.Transact(&packet));
        EXPECT_EQ(packet.GetAnswer().GetCurrent()[4], model);  // that scenario's model
        EXPECT_TRUE(connector.Close());
    }
    // Every session is closed first, so a clean exit on SIGTERM is expected.
    EXPECT_TRUE(simulator.Stop());
}

// With --serial it creates a pseudo-terminal and prints the path the configurator opens.
TEST(Executable, ServesASerialLineItCreates) {
    // No scenario is given, so the device runs with defaults, DeviceID 1234.
    testsupport::TempFolder folder;
    ScopedLogFolder logFolder(folder.Path());
    RunningSimulator simulator({"--serial"});
    char path[128] = {};
    ASSERT_EQ(
        std::sscanf(simulator.FirstLine().c_str(), "Serial line: %127s (DeviceID 1234)", path), 1)
        << simulator.FirstLine();
    {
        // The channel reads its port path and speed from the "Channel.Port" section of this
        // config.
        CConfig config;
        config.SetValue("Channel.Port", "Port", path);
        config.SetValue("Channel.Port", "Speed", "115200");
        CPortConnectorDevice channel(&config, "Channel.Port");
        CConnector connector;
        connector.SetChannel(&channel);
        // The connector uses the channel for output and the channel hands received bytes to the
        // connector's stream protocol, so both links are needed.
        channel.AttachProtocol(connector.CreateStreamProtocol());
        connector.SetDeviceId(1234);
        connector.SetPasswordKey(devsim::DerivePasswordKey("85207", 1234));
        connector.SetTimeout(testsupport::kWaitLimitMs);
        EXPECT_TRUE(connector.Open());
        CRequestPacket packet;
        packet.InitCommand(0, 14, testsupport::kWaitLimitMs);
        ASSERT_TRUE(connector.Transact(&packet));
        // 5 is the model of the default scenario.
        EXPECT_EQ(packet.GetAnswer().GetCurrent()[4], 5);
        EXPECT_TRUE(connector.Close());
    }
    // The inner block has already closed the connector and destroyed the channel before the child
    // is stopped.
    EXPECT_TRUE(simulator.Stop());
}

}  // namespace
