#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace devsim {

// How the emulated modem answers a dial.
enum class DialOutcome {
    kConnect,        // the connect text
    kOkThenConnect,  // "OK" at once, the connect text after connectDelayMs
    kNoCarrier,
    kBusy,
    kNoDialTone,
    kSilent,  // says nothing
};

struct ModemBehaviour {
    bool answersSetup = true;  // answers the set-up string (a command starting "ATV1")
    bool answersAt = true;     // answers a bare "at"
    DialOutcome dial = DialOutcome::kConnect;
    std::string connectText = "CONNECT 9600";
    uint32_t connectDelayMs = 0;
    uint32_t escapeSilenceMs = 1000;  // silence the line must keep before "+++"
};

// The AT dialogue of a modem with numeric result words off (V1, E0): command lines end with CR
// and are answered "\r\n<word>\r\n"; a dial that connects starts the data phase, whose bytes go
// to the device; "+++" after a silence returns to command mode ("OK"), "ath" hangs up. The
// dialogue can start again after a hang-up. Not thread-safe: one line, one reader.
class CModemEmulator {
public:
    using Clock = std::chrono::steady_clock;
    using LineWriter = std::function<void(std::string_view bytes)>;
    using DataSink = std::function<void(const uint8_t* data, size_t length)>;
    // Waits the time (a front end may end it early when it stops).
    using Pause = std::function<void(uint32_t milliseconds)>;

    CModemEmulator(ModemBehaviour behaviour, LineWriter toLine, DataSink toDevice, Pause pause);

    // Bytes that came down the line at `when`.
    void OnLineBytes(const uint8_t* data, size_t length, Clock::time_point when);

    bool InDataPhase() const;
    // Every command line received, in order, without its CR.
    std::vector<std::string> GetCommands() const;
    std::string GetDialledNumber() const;
    int GetConnectCount() const;
    int GetEscapeCount() const;
    int GetHangUpCount() const;

private:
    void OnCommandByte(uint8_t byte);
    void OnCommandLine(const std::string& line);
    void Say(std::string_view word);

    const ModemBehaviour behaviour_;
    const LineWriter toLine_;
    const DataSink toDevice_;
    const Pause pause_;

    mutable std::mutex lock_;  // what the accessors read
    bool dataPhase_ = false;
    std::string line_;
    int pluses_ = 0;
    Clock::time_point lastByte_{};
    std::vector<std::string> commands_;
    std::string dialled_;
    int connects_ = 0;
    int escapes_ = 0;
    int hangUps_ = 0;
};

}  // namespace devsim
