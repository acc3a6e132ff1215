#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class CConnector;

// What the event-log and firmware jobs need from the program around them (the device helper and
// its user interface): the protocol session of the job, one command to address 0 and a question
// to the user.
class CTransferJobHost {
public:
    virtual ~CTransferJobHost() = default;

    virtual CConnector& GetConnector() = 0;
    // One command to address 0 with the request data; the answer data goes to `answer` (at most
    // its size). False after a failure line.
    virtual bool RunSimpleCommand(int code, std::span<const uint8_t> request,
                                  std::span<uint8_t> answer, size_t& answerLength) = 0;
    // A question with the buttons Yes and No, asked from the job's worker thread; true for Yes.
    virtual bool AskYesNo(const std::string& caption, const std::string& text) = 0;
};
