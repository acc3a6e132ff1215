/*
 * Runs a modem dialogue over a serial port, then passes raw bytes to the attached protocol. The
 * nested port's reader thread calls OnByte, which routes each byte by dataMode_. In command mode
 * bytes go to the line parser, whose answers set lastAnswerCode_ and signal the port event that
 * Wait blocks on. In data mode bytes go to the protocol while a remote "+++" escape is watched
 * for. lock_ guards the parser, escape state, timings and stop flag, which the worker and the
 * reader thread share; Dial and HangUp switch between the modes.
 */
#include "channels/serial/Modem.h"

#include <thread>

#include "base/TextHelpers.h"
#include "channels/serial/PortName.h"
#include "link/Protocol.h"

namespace {

// Control characters become names, so the CR ending a command can be read in the log text.
std::string ReadableLine(std::string_view line) {
    std::string text(line);
    ControlCharsToNames(text);
    return text;
}

}  // namespace

CModem::CModem() {
    // The modem's log stays disabled: its file is never created, so neither the AT dialogue
    // nor a dialled number is written anywhere.
    log_.SetEnabled(false);
}

CModem::~CModem() {
    port_.Close();  // no byte reaches the protocol any more
    // The log is closed only after the port's reader thread, which logs answer lines, has stopped.
    log_.Close();
    UnbindProtocol();
}

void CModem::SetTimings(const ModemTimings& timings) {
    std::lock_guard<std::mutex> lock(lock_);
    timings_ = timings;
}

void CModem::SetStopFlag(std::shared_ptr<const std::atomic<bool>> stop) {
    std::lock_guard<std::mutex> lock(lock_);
    stop_ = std::move(stop);
}

std::shared_ptr<const std::atomic<bool>> CModem::GetStopFlag() const {
    std::lock_guard<std::mutex> lock(lock_);
    return stop_;
}

bool CModem::Wait(uint32_t milliseconds) {
    // The temporary shared_ptr keeps the flag alive until WaitAnswer returns, even if SetStopFlag
    // replaces it meanwhile.
    return port_.WaitAnswer(milliseconds, GetStopFlag().get());
}

void CModem::ResetProtocol() {
    if (auto protocol = GetProtocol()) {
        protocol->Reset();
    }
}

bool CModem::Open(const std::string& port, int speed) {
    // The mode, last answer, escape state and parser state of a previous session are dropped
    // before the new reader thread can feed bytes.
    dataMode_ = false;
    lastAnswerCode_ = CModemLineParser::kUnknown;
    {
        std::lock_guard<std::mutex> lock(lock_);
        escapeCount_ = 0;
        lastByteTime_ = {};
        parser_.Reset();
    }
    if (!port_.Open(port, speed, 8, CCommPort::Parity::None, CCommPort::StopBits::One)) {
        return false;
    }
    port_.SetLine(CCommPort::LineFunction::SetRts);
    log_.Open(ModemLogName(port));
    log_.Write("---------------OPEN--------------------");
    return true;
}

void CModem::Close() {
    log_.Write("---------------CLOSE--------------------");
    log_.Close();
    port_.Close();
    dataMode_ = false;
}

bool CModem::SendCommand(std::string_view text, bool addCr) {
    return WriteCommand(text, addCr, GetStopFlag().get());
}

bool CModem::WriteCommand(std::string_view text, bool addCr, const std::atomic<bool>* stop) {
    // A command always returns to command mode and gives reading back to the reader thread, so the
    // answer is parsed there.
    dataMode_ = false;
    port_.ResumeReader();  // the modem's lines are read by the reader thread
    {
        std::lock_guard<std::mutex> lock(lock_);
        parser_.Reset();
    }
    // The previous answer is cleared before the write, so Wait wakes for an answer that follows
    // this command.
    lastAnswerCode_ = CModemLineParser::kUnknown;
    port_.ClearAnswer();
    std::string bytes(text);
    if (addCr) {
        bytes += '\r';
    }
    bool written = port_.Write(bytes.data(), bytes.size(), stop);
    // The line is logged whether or not the write succeeded.
    log_.Printf("SEND COMMAND    - [%s]", ReadableLine(bytes).c_str());
    return written;
}

bool CModem::Dial(const char* number, bool skip, int& result) {
    port_.ResumeReader();
    port_.SetLine(CCommPort::LineFunction::SetDtr);
    if (!GetProtocol()) {
        return false;
    }
    ResetProtocol();
    if (skip) {
        EnterDataMode();
        return true;
    }
    // Number "123" sends "atd123\r"; a null number sends "ata\r" to answer a call.
    if (!SendCommand(number != nullptr ? "atd" + std::string(number) : std::string("ata"), true)) {
        result = lastAnswerCode_;  // not sent (stopped, or the line lost): no call can come
        return false;
    }
    ResetProtocol();
    uint32_t dialMs;
    {
        std::lock_guard<std::mutex> lock(lock_);
        dialMs = timings_.dialMs;
    }
    // A stop ends the waits as their time running out would.
    bool answered = Wait(dialMs);
    // When the first answer is OK, a second wait of up to dialMs follows. A timeout there leaves
    // result at the last code seen, here that of OK.
    if (answered && lastAnswerCode_ == CModemLineParser::kOk) {
        answered = Wait(dialMs);  // "OK" first, the connection later
    }
    if (answered && lastAnswerCode_ == CModemLineParser::kConnect) {
        EnterDataMode();
        return true;
    }
    result = lastAnswerCode_;
    return false;
}

bool CModem::HangUp(bool escape) {
    port_.ResumeReader();
    // Without escape, or with the line lost, only the mode changes and nothing is written.
    if (!escape || port_.IsLineLost()) {
        dataMode_ = false;
        return true;
    }
    ModemTimings timings;
    {
        std::lock_guard<std::mutex> lock(lock_);
        timings = timings_;
    }
    // The call is ended also when the job was stopped: the stop does not hold these writes.
    Pause(timings.escapeGuardMs);
    // The escape goes out without CR, between two guard silences, so the modem can tell it from
    // data.
    WriteCommand("+++", false, nullptr);
    Pause(timings.escapeGuardMs);
    port_.SetLine(CCommPort::LineFunction::ClearDtr);
    Pause(timings.dtrDropMs);
    // ath0 is tried a second time when the first write fails.
    if (!WriteCommand("ath0", true, nullptr)) {
        WriteCommand("ath0", true, nullptr);
    }
    // The answer to ath0 is awaited without the stop flag and its result is ignored; DTR is raised
    // again afterwards.
    port_.WaitAnswer(timings.hangUpAnswerMs);
    port_.SetLine(CCommPort::LineFunction::SetDtr);
    return true;
}

std::string CModem::GetLineLoss() const {
    return port_.IsLineLost() ? DescribeLineLoss("порт " + port_.GetPath() + " отключён")
                              : std::string();
}

bool CModem::ReadOnCaller(uint32_t milliseconds) {
    if (!dataMode_) {
        port_.ResumeReader();  // the data phase has ended: the reader thread takes the lines
        return false;
    }
    return port_.ReadOnCaller(milliseconds);
}

std::optional<std::chrono::steady_clock::time_point> CModem::InputEmptiedAt() const {
    return port_.InputEmptiedAt();
}

bool CModem::Write(const void* data, size_t length) {
    if (!dataMode_ || data == nullptr) {
        return false;
    }
    // Zero bytes in data mode succeed without touching the port.
    return length == 0 || port_.Write(data, length, GetStopFlag().get());
}

void CModem::EnterDataMode() {
    {
        std::lock_guard<std::mutex> lock(lock_);
        // Escape tracking restarts for each data phase. The zeroed time makes the first plus count
        // as coming after a silence.
        escapeCount_ = 0;
        lastByteTime_ = {};
    }
    // An answer signalled during the dialogue does not carry into the data phase.
    port_.ClearAnswer();
    dataMode_ = true;
}

void CModem::Pause(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void CModem::OnByte(uint8_t byte, CCommPort::Clock::time_point when) {
    // dataMode_ is read here on the reader thread while the worker changes it, which is why it is
    // atomic.
    if (dataMode_) {
        OnDataByte(byte, when);
    } else {
        OnCommandByte(byte);
    }
}

void CModem::OnCommandByte(uint8_t byte) {
    std::lock_guard<std::mutex> lock(lock_);
    switch (parser_.Feed(static_cast<char>(byte))) {
        case CModemLineParser::Result::Answer: {
            int code = parser_.GetAnswerCode();
            log_.Printf(code >= 0 ? "ANSWER          - [%s]" : "UNDEFINE ANSWER - [%s]",
                        ReadableLine(parser_.GetAnswerLine()).c_str());
            // A ring is only news: it does not answer what the worker waits for.
            if (code != CModemLineParser::kRing) {
                lastAnswerCode_ = code;
                port_.SignalAnswer();
            }
            break;
        }
        case CModemLineParser::Result::Info:
            log_.Printf(
                parser_.GetInfoCode() >= 0 ? "INFO            - [%s]" : "UNDEFINE INFO   - [%s]",
                ReadableLine(parser_.GetInfoLine()).c_str());
            break;
        case CModemLineParser::Result::None:
            break;
    }
}

void CModem::OnDataByte(uint8_t byte, CCommPort::Clock::time_point when) {
    bool pass = true;
    {
        std::lock_guard<std::mutex> lock(lock_);
        // With escapeSilenceMs at 1000, a plus after 1.2 s of silence sets the count to 1 and the
        // next two pluses end the data phase. A plus after 0.3 s, or pluses broken by another
        // byte, do not. The first two pluses still reach the protocol.
        if (byte == '+') {
            if (escapeCount_ == 0) {
                // Only a plus after a silence starts the escape sequence.
                if (when - lastByteTime_ >= std::chrono::milliseconds(timings_.escapeSilenceMs)) {
                    escapeCount_ = 1;
                }
            } else if (escapeCount_ == 1) {
                escapeCount_ = 2;
            } else {
                // The third plus is swallowed and ends the data phase.
                escapeCount_ = 0;
                pass = false;
                dataMode_ = false;
            }
        } else {
            escapeCount_ = 0;
        }
        // Every byte, pluses included, moves the point from which the next silence is measured.
        lastByteTime_ = when;
    }
    if (pass) {
        // The protocol is handed the byte outside lock_, so its handling never runs with lock_
        // held.
        DeliverToProtocol(&byte, 1);
    }
}
