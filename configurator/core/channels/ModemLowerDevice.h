#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "link/LowerDevice.h"

// What the Port and Modem channels need from their lower device: a serial port with a modem
// dialogue in front of the data phase (lower-device name "Модем"). Without a dial number the
// port goes straight to data mode.
class CModemLowerDevice : public CLowerDevice {
public:
    CModemLowerDevice() : CLowerDevice("Модем") {}

    // Opens the serial port at the speed, 8 data bits, no parity, one stop bit.
    virtual bool Open(const std::string& port, int speed) = 0;
    virtual void Close() = 0;
    // Sends a command (with a CR when asked) in command mode.
    virtual bool SendCommand(std::string_view text, bool addCr) = 0;
    // Dials the number ("atd" + number) and waits for CONNECT; with `skip` goes to data mode at
    // once. `result` receives the modem's answer code of a failed dial.
    virtual bool Dial(const char* number, bool skip, int& result) = 0;
    // Hangs up (with the escape sequence when asked) and returns to command mode.
    virtual bool HangUp(bool escape) = 0;
    // The job's stop flag (null: none): once it is set, the waits for the modem's answers end as
    // if their time had run out.
    virtual void SetStopFlag(std::shared_ptr<const std::atomic<bool>> /*stop*/) {}
    // Why the last Open failed, in words for the user (empty: no reason known).
    virtual std::string GetOpenFailure() const { return {}; }
};
