#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/LogFile.h"
#include "channels/ModemLowerDevice.h"
#include "channels/serial/CommPort.h"
#include "channels/serial/ModemLineParser.h"

// How long the modem dialogue waits. The defaults are the modem's own; tests set short ones.
struct ModemTimings {
    uint32_t dialMs = 60000;          // for the answer to "atd"/"ata", and again after "OK"
    uint32_t escapeGuardMs = 1500;    // silence before and after our "+++" when hanging up
    uint32_t dtrDropMs = 200;         // DTR held low before "ath0"
    uint32_t hangUpAnswerMs = 100;    // for the answer to "ath0"
    uint32_t escapeSilenceMs = 1000;  // silence before a "+++" from the remote side
};

// The lower device of the Port and Modem channels: a serial port with a modem dialogue in front
// of the data phase. In command mode the modem's lines are parsed (its log of them is disabled);
// in data mode every received byte goes to the attached protocol. For a direct adapter the
// dialogue is skipped. Once the job's stop flag is set nothing is written but a hang-up.
class CModem : public CModemLowerDevice {
public:
    CModem();
    ~CModem() override;

    void SetTimings(const ModemTimings& timings);
    void SetStopFlag(std::shared_ptr<const std::atomic<bool>> stop) override;

    // Opens the port at the speed, 8 data bits, no parity, one stop bit, in command mode.
    bool Open(const std::string& port, int speed) override;
    void Close() override;
    // Why the last Open failed, for the user.
    std::string GetOpenFailure() const override { return port_.GetOpenFailure(); }

    // Sends a command in command mode; the next answer line wakes Wait. Once the job is stopped
    // or the line lost it sends nothing and fails.
    bool SendCommand(std::string_view text, bool addCr) override;
    // Dials the number (answers the call without one) and waits for CONNECT; with `skip` goes
    // to data mode at once. Fails at once without an attached protocol, and when the dial
    // cannot be sent. On failure `result` is the modem's last answer code.
    bool Dial(const char* number, bool skip, int& result) override;
    // Without escape only returns to command mode; with it sends "+++" between two silences,
    // drops DTR and sends "ath0", also after a stop. A lost line has no call to end: only
    // command mode then.
    bool HangUp(bool escape) override;
    // The line hung up or failed since it was opened: "Связь с прибором потеряна: порт ...".
    std::string GetLineLoss() const override;

    // Waits for an answer line of the modem; false also once the job is stopped.
    bool Wait(uint32_t milliseconds) override;
    bool WritePacket(ByteBlock block) override { return Write(block.data, block.length); }
    // In data mode only: the port is read on the calling thread (its reader thread held until
    // the next command-mode step or Close).
    bool ReadOnCaller(uint32_t milliseconds) override;
    std::optional<std::chrono::steady_clock::time_point> InputEmptiedAt() const override;
    // In data mode writes the bytes to the port (false when that fails); in command mode fails.
    bool Write(const void* data, size_t length) override;

    bool IsDataMode() const { return dataMode_; }
    int GetLastAnswerCode() const { return lastAnswerCode_; }

private:
    class CPort : public CCommPort {
    public:
        explicit CPort(CModem& owner) : owner_(owner) {}
        ~CPort() override { Close(); }

    protected:
        void OnByte(uint8_t byte) override { owner_.OnByte(byte, GetReadTime()); }
        void OnLineLost() override { owner_.WakeProtocolForLoss(); }

    private:
        CModem& owner_;
    };

    // Writes a command line; `stop` (when given) set lets nothing through.
    bool WriteCommand(std::string_view text, bool addCr, const std::atomic<bool>* stop);
    void OnByte(uint8_t byte, CCommPort::Clock::time_point when);
    void OnCommandByte(uint8_t byte);
    void OnDataByte(uint8_t byte, CCommPort::Clock::time_point when);
    void EnterDataMode();
    void Pause(uint32_t milliseconds);
    void ResetProtocol();
    std::shared_ptr<const std::atomic<bool>> GetStopFlag() const;

    mutable std::mutex lock_;  // parser, escape state, timings
    CModemLineParser parser_;
    int escapeCount_ = 0;
    CCommPort::Clock::time_point lastByteTime_{};
    ModemTimings timings_;
    std::shared_ptr<const std::atomic<bool>> stop_;

    std::atomic<bool> dataMode_{false};
    std::atomic<int> lastAnswerCode_{CModemLineParser::kUnknown};
    CLogFile log_;       // "<port>_modem.log", disabled: never created
    CPort port_{*this};  // last: its reader thread ends before the members above go away
};
