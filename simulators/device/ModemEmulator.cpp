/*
 * Emulates an AT modem on the line. OnLineBytes parses command-mode bytes into CR-ended lines that
 * OnCommandLine answers according to ModemBehaviour. In the data phase it passes bytes to the
 * device in one batch per call until a "+++" escape returns to command mode. Recorded commands,
 * the dialled number, the counters and the mode sit under lock_ so that getters can read them from
 * other threads. line_, pluses_ and lastByte_ are used only by the calls that feed bytes.
 */
#include "ModemEmulator.h"

#include <algorithm>
#include <cctype>

namespace devsim {

namespace {

std::string Lower(std::string_view text) {
    // Used only for matching, so the recorded commands and the dialled number keep their original
    // case.
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

CModemEmulator::CModemEmulator(ModemBehaviour behaviour, LineWriter toLine, DataSink toDevice,
                               Pause pause)
    : behaviour_(std::move(behaviour)),
      toLine_(std::move(toLine)),
      toDevice_(std::move(toDevice)),
      pause_(std::move(pause)) {}

void CModemEmulator::Say(std::string_view word) {
    toLine_("\r\n" + std::string(word) + "\r\n");
}

void CModemEmulator::OnLineBytes(const uint8_t* data, size_t length, Clock::time_point when) {
    // The silence is measured between the times of whole chunks, not between single bytes.
    const bool afterSilence =
        when - lastByte_ >= std::chrono::milliseconds(behaviour_.escapeSilenceMs);
    lastByte_ = when;
    std::vector<uint8_t> toDevice;  // data-phase bytes, handed on together
    auto flush = [&] {
        if (!toDevice.empty()) {
            toDevice_(toDevice.data(), toDevice.size());
            toDevice.clear();
        }
    };
    for (size_t i = 0; i < length; ++i) {
        if (!InDataPhase()) {
            OnCommandByte(data[i]);
            continue;
        }
        // "+++" counts only when the first plus follows a silence and the three come together.
        if (data[i] == '+' && (pluses_ > 0 || (i == 0 && afterSilence))) {
            if (++pluses_ == 3) {
                pluses_ = 0;
                // Bytes before the escape reach the device first; any bytes after it in the same
                // chunk are parsed as commands.
                flush();
                {
                    std::lock_guard<std::mutex> lock(lock_);
                    dataPhase_ = false;
                    ++escapes_;
                }
                line_.clear();
                Say("OK");
            }
            continue;
        }
        // Pluses that did not become an escape were data.
        toDevice.insert(toDevice.end(), static_cast<size_t>(pluses_), '+');
        pluses_ = 0;
        toDevice.push_back(data[i]);
    }
    flush();
}

void CModemEmulator::OnCommandByte(uint8_t byte) {
    // A bare CR, or a line made only of line feeds and leading pluses, gets no answer.
    if (byte == '\r') {
        std::string line = line_;
        line_.clear();
        if (!line.empty()) {
            OnCommandLine(line);
        }
        return;
    }
    // Line feeds and the pluses of an escape sent while already in command mode are no part of
    // a command.
    if (byte == '\n' || (byte == '+' && line_.empty())) {
        return;
    }
    line_ += static_cast<char>(byte);
}

void CModemEmulator::OnCommandLine(const std::string& line) {
    {
        std::lock_guard<std::mutex> lock(lock_);
        commands_.push_back(line);
    }
    const std::string command = Lower(line);
    // Any line that does not start with "at" in any case gets ERROR.
    if (command.rfind("at", 0) != 0) {
        Say("ERROR");
        return;
    }
    if (command.rfind("atd", 0) == 0 || command == "ata") {
        {
            std::lock_guard<std::mutex> lock(lock_);
            // Everything after "atd" is stored as typed; "ata" stores an empty number.
            dialled_ = command == "ata" ? std::string() : line.substr(3);
        }
        switch (behaviour_.dial) {
            case DialOutcome::kSilent:
                // These outcomes stay in command mode, so later bytes are still parsed as
                // commands.
                return;
            case DialOutcome::kNoCarrier:
                Say("NO CARRIER");
                return;
            case DialOutcome::kBusy:
                Say("BUSY");
                return;
            case DialOutcome::kNoDialTone:
                Say("NO DIAL TONE");
                return;
            case DialOutcome::kOkThenConnect:
                Say("OK");
                // OK comes first, then the delay, then CONNECT.
                pause_(behaviour_.connectDelayMs);
                break;
            case DialOutcome::kConnect:
                break;
        }
        {
            std::lock_guard<std::mutex> lock(lock_);
            dataPhase_ = true;
            ++connects_;
        }
        pluses_ = 0;
        Say(behaviour_.connectText);
        return;
    }
    // Hang-up is only counted and answered, since lines reach this point only in command mode.
    if (command.rfind("ath", 0) == 0) {
        {
            std::lock_guard<std::mutex> lock(lock_);
            ++hangUps_;
        }
        Say("OK");
        return;
    }
    // When the behaviour says not to answer, "atv1..." lines and a bare "at" get no reply at all,
    // not even ERROR.
    if (command.rfind("atv1", 0) == 0 && !behaviour_.answersSetup) {
        return;
    }
    if (command == "at" && !behaviour_.answersAt) {
        return;
    }
    Say("OK");
}

bool CModemEmulator::InDataPhase() const {
    std::lock_guard<std::mutex> lock(lock_);
    return dataPhase_;
}

std::vector<std::string> CModemEmulator::GetCommands() const {
    std::lock_guard<std::mutex> lock(lock_);
    return commands_;
}

std::string CModemEmulator::GetDialledNumber() const {
    std::lock_guard<std::mutex> lock(lock_);
    return dialled_;
}

int CModemEmulator::GetConnectCount() const {
    std::lock_guard<std::mutex> lock(lock_);
    return connects_;
}

int CModemEmulator::GetEscapeCount() const {
    std::lock_guard<std::mutex> lock(lock_);
    return escapes_;
}

int CModemEmulator::GetHangUpCount() const {
    std::lock_guard<std::mutex> lock(lock_);
    return hangUps_;
}

}  // namespace devsim
