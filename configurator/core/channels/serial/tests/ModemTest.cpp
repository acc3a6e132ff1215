/*
 * Tests CModem against a scripted modem on a pseudo-terminal. SetUp sets the log folder, sets
 * short timings and binds a recording protocol before opening the modem on the terminal's path.
 * Each test then plays the modem's side: it reads what CModem wrote to the line and writes the
 * modem's replies back. Dial and HangUp block until the modem answers, so the tests run them on
 * std::async threads while the test's thread answers on the line. The tests check two modes: in
 * command mode the modem's lines become answer codes and never reach the protocol, while in data
 * mode bytes pass both ways between the line and the protocol.
 */
#include "channels/serial/Modem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "PseudoTerminal.h"
#include "RecordingProtocol.h"
#include "TempFolder.h"
#include "WaitLimit.h"
#include "base/LogFile.h"
#include "channels/serial/PortName.h"

namespace {

using namespace std::chrono_literals;
using devsim::PseudoTerminal;

// Short waits, so that no test waits for the modem's real time-outs.
ModemTimings FastTimings() {
    ModemTimings t;
    // The dial and hang-up answer limits use the test's own wait limit, so a reply the modem never
    // parses fails the test instead of hanging it.
    t.dialMs = testsupport::kWaitLimitMs;
    // With these values a hang-up with escape takes at least 20 + 20 + 5 = 45 ms: two guard
    // silences around "+++" and the DTR drop, which the hang-up test measures.
    t.escapeGuardMs = 20;
    t.dtrDropMs = 5;
    t.hangUpAnswerMs = testsupport::kWaitLimitMs;
    // The remote-escape test sleeps 150 ms, well over this 60 ms, before sending "+++".
    t.escapeSilenceMs = 60;
    return t;
}

class ModemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Logs go to the temporary folder, where a test can check that the modem's log file was
        // never created.
        CLogFile::SetFolderOverride(logs.Path());
        modem.SetTimings(FastTimings());
        modem.BindProtocol(protocol);
        ASSERT_TRUE(modem.Open(line.Path(), 9600)) << modem.GetOpenFailure();
    }
    void TearDown() override {
        // The modem is closed while the log folder override still points at the temporary folder.
        modem.Close();
        CLogFile::SetFolderOverride({});
    }

    // Dials while the scripted modem answers the dial command with `reply`.
    bool DialWith(const std::string& reply, int& result) {
        // The lambda captures result by reference; dial.get() joins the thread before this
        // function returns, so the reference stays valid.
        auto dial =
            std::async(std::launch::async, [&] { return modem.Dial("5551234", false, result); });
        // The dial command is "atd", the number and a carriage return; only after reading it does
        // the test send the reply.
        EXPECT_EQ(line.ReadUntil("\r", testsupport::kWaitLimitMs), "atd5551234\r");
        line.Write(reply);
        return dial.get();
    }

    testsupport::TempFolder logs;
    PseudoTerminal line;
    std::shared_ptr<RecordingProtocol> protocol = std::make_shared<RecordingProtocol>();
    CModem modem;
};

TEST_F(ModemTest, CommandAnswerWakesTheWaiterAndNothingIsLogged) {
    ASSERT_TRUE(modem.SendCommand("at", true));
    EXPECT_EQ(line.Read(3, testsupport::kWaitLimitMs), "at\r");
    // Nothing has been answered yet, so a 100 ms wait runs out.
    EXPECT_FALSE(modem.Wait(100));
    line.Write("\r\nOK\r\n");
    EXPECT_TRUE(modem.Wait(testsupport::kWaitLimitMs));
    EXPECT_EQ(modem.GetLastAnswerCode(), CModemLineParser::kOk);

    // Lines that are not known answers still wake the waiter, but the last code becomes kUnknown.
    line.Write("\r\n+CREG: 1\r\n\r\nHELLO\r\n");
    EXPECT_TRUE(modem.Wait(testsupport::kWaitLimitMs));
    EXPECT_EQ(modem.GetLastAnswerCode(), CModemLineParser::kUnknown);
    modem.Close();

    // The modem's log is disabled: its file is never created.
    EXPECT_FALSE(logs.Exists(ModemLogName(line.Path())));
    EXPECT_TRUE(protocol->Bytes().empty());  // command mode: nothing reaches the protocol
}

// result is checked only when connected is false; -1 there is the value each case starts with.
struct DialCase {
    const char* reply;
    bool connected;
    int result;    // for a failed dial
    bool runsOut;  // the dial ends by running out of time
};

TEST_F(ModemTest, DialEndsOnTheModemsAnswer) {
    const DialCase cases[] = {
        {"\r\nCONNECT 9600\r\n", true, -1, false},
        {"\r\nOK\r\n\r\nCONNECT\r\n", true, -1, false},
        {"\r\nNO CARRIER\r\n", false, 3, false},
        {"\r\nBUSY\r\n", false, 6, false},
        {"\r\nNO DIAL TONE\r\n", false, 5, false},
        {"\r\nRING\r\n", false, -1, true},  // a ring does not answer the dial
        {"\r\nOK\r\n", false, 0, true},     // OK and then nothing
    };
    for (const DialCase& c : cases) {
        ModemTimings timings = FastTimings();
        if (c.runsOut) {
            timings.dialMs = testsupport::kDeviceAnswerMs;  // after the reply has come
        }
        modem.SetTimings(timings);
        // Reset for every case, so the RING case can expect -1 after its dial.
        int result = -1;
        EXPECT_EQ(DialWith(c.reply, result), c.connected) << c.reply;
        EXPECT_EQ(modem.IsDataMode(), c.connected) << c.reply;
        if (!c.connected) {
            EXPECT_EQ(result, c.result) << c.reply;
        }
        // HangUp(false) only returns to command mode without the escape, so the next case dials on
        // the same open modem.
        modem.HangUp(false);
    }
}

TEST_F(ModemTest, RingWhileDiallingDoesNotWakeTheDialler) {
    int result = -1;
    auto dial = std::async(std::launch::async, [&] { return modem.Dial("1", false, result); });
    EXPECT_EQ(line.ReadUntil("\r", testsupport::kWaitLimitMs), "atd1\r");
    line.Write("\r\nRING\r\n");
    // RING is handled on its own before CONNECT arrives; the dial still returning true shows that
    // RING did not end it.
    std::this_thread::sleep_for(100ms);
    line.Write("\r\nCONNECT 9600\r\n");
    EXPECT_TRUE(dial.get());
}

TEST_F(ModemTest, DataModeCarriesFramesAndAnsweringWithoutNumber) {
    int result = -1;
    // With no number, the modem is told to answer: "ata" instead of "atd".
    auto dial = std::async(std::launch::async, [&] { return modem.Dial(nullptr, false, result); });
    EXPECT_EQ(line.ReadUntil("\r", testsupport::kWaitLimitMs), "ata\r");
    line.Write("\r\nCONNECT\r\n");
    ASSERT_TRUE(dial.get());

    // The length is given because the frame holds NUL bytes; building the string from the literal
    // alone would stop at the first \x00.
    const std::string frame("RVRV\x06\x00\x10\x02\x00\xFF", 10);
    ASSERT_TRUE(modem.Write(frame.data(), frame.size()));
    EXPECT_EQ(line.Read(frame.size(), testsupport::kWaitLimitMs), frame);
    line.Write(frame);
    EXPECT_EQ(protocol->WaitFor(frame.size(), testsupport::kWaitLimitMs), frame);
    EXPECT_GE(protocol->Resets(), 2);  // the protocol starts clean before and after the dial
}

TEST_F(ModemTest, TheWorkerReadsTheDataPhaseAndTheModemsLinesGoBackToTheReader) {
    // Passing true as Dial's second argument puts the modem in data mode without sending a
    // command. The data phase is then read on the caller's thread through ReadOnCaller, as the
    // polling loop below does.
    EXPECT_FALSE(modem.ReadOnCaller(0)) << "command mode is read by the reader thread only";
    int result = -1;
    ASSERT_TRUE(modem.Dial(nullptr, true, result));
    EXPECT_TRUE(modem.ReadOnCaller(0));
    line.Write("data");
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        modem.ReadOnCaller(50);
        return protocol->Bytes().size() >= 4;
    }));
    EXPECT_EQ(protocol->Bytes(), "data");

    // Hanging up needs the modem's answer, which only the reader thread takes.
    auto hangUp = std::async(std::launch::async, [&] { return modem.HangUp(true); });
    // ReadUntil collects the escape "+++" and the ath0 command as one string, because nothing else
    // is written between them.
    EXPECT_EQ(line.ReadUntil("ath0\r", testsupport::kWaitLimitMs), "+++ath0\r");
    line.Write("\r\nOK\r\n");
    EXPECT_TRUE(hangUp.get());
    EXPECT_EQ(modem.GetLastAnswerCode(), CModemLineParser::kOk);
}

TEST_F(ModemTest, DialWithoutProtocolFailsAtOnce) {
    modem.BindProtocol(nullptr);
    // 42 is a marker value: a dial refused for want of a protocol leaves result as it was.
    int result = 42;
    EXPECT_FALSE(modem.Dial("5551234", false, result));
    EXPECT_EQ(result, 42);
    // Nothing reached the line, so the dial was refused before the modem was spoken to.
    EXPECT_EQ(line.Drain(50), "");
}

TEST_F(ModemTest, SkipGoesStraightToDataModeAndCommandModeRefusesWrites) {
    const char data[] = "abc";
    // Still in command mode, so Write refuses the data.
    EXPECT_FALSE(modem.Write(data, 3));
    int result = -1;
    ASSERT_TRUE(modem.Dial(nullptr, true, result));
    EXPECT_TRUE(modem.IsDataMode());
    EXPECT_TRUE(modem.Write(data, 3));
    EXPECT_EQ(line.Read(3, testsupport::kWaitLimitMs), "abc");
    EXPECT_EQ(line.Drain(30), "");  // nothing was said to a modem
}

TEST_F(ModemTest, RemoteEscapeAfterSilenceReachesTheProtocolAsTwoPlusesOnly) {
    int result = -1;
    ASSERT_TRUE(modem.Dial(nullptr, true, result));
    // Pluses among data are data.
    line.Write("A+++");
    EXPECT_EQ(protocol->WaitFor(4, testsupport::kWaitLimitMs), "A+++");
    EXPECT_TRUE(modem.IsDataMode());

    std::this_thread::sleep_for(150ms);  // more than the silence the escape needs
    line.Write("+++");
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !modem.IsDataMode(); }));
    // The protocol gets "A+++" followed by "++". Only the escape's first two pluses are passed on,
    // and the modem leaves data mode.
    EXPECT_EQ(protocol->Bytes(), "A+++++");

    // Back in command mode, the modem's lines are answers again.
    line.Write("\r\nOK\r\n");
    EXPECT_TRUE(modem.Wait(testsupport::kWaitLimitMs));
    EXPECT_EQ(protocol->Bytes(), "A+++++");
    const char data[] = "x";
    // Writes are refused again once the escape has returned the modem to command mode.
    EXPECT_FALSE(modem.Write(data, 1));
}

TEST_F(ModemTest, HangUpSendsTheEscapeBetweenSilencesThenAth0) {
    int result = -1;
    ASSERT_TRUE(modem.Dial(nullptr, true, result));
    auto start = std::chrono::steady_clock::now();
    auto hangUp = std::async(std::launch::async, [&] { return modem.HangUp(true); });
    EXPECT_EQ(line.ReadUntil("ath0\r", testsupport::kWaitLimitMs), "+++ath0\r");
    // 45 ms is the 20 ms guard before "+++", the 20 ms guard after it, and the 5 ms DTR drop from
    // FastTimings.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 45ms);  // two silences and the DTR drop
    line.Write("\r\nOK\r\n");
    EXPECT_TRUE(hangUp.get());
    EXPECT_FALSE(modem.IsDataMode());
    EXPECT_EQ(modem.GetLastAnswerCode(), CModemLineParser::kOk);

    ASSERT_TRUE(modem.Dial(nullptr, true, result));
    EXPECT_TRUE(modem.HangUp(false));  // no escape: only back to command mode
    EXPECT_FALSE(modem.IsDataMode());
    EXPECT_EQ(line.Drain(30), "");
}

TEST_F(ModemTest, AWriteThatFailsInDataModeIsReported) {
    int result = -1;
    ASSERT_TRUE(modem.Dial(nullptr, true, result));
    // With the test's end of the line closed, a data-mode Write has to report failure.
    line.Close();
    const char data[] = "frame";
    EXPECT_FALSE(modem.Write(data, 5));
}

}  // namespace
