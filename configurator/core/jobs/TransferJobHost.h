#pragma once

#include <string>

class CConnector;

// What the event-log and firmware jobs need from the program around them: the protocol session
// of the job, the answer time-out of commands and a question to the user.
class CTransferJobHost {
public:
    virtual ~CTransferJobHost() = default;

    virtual CConnector& GetConnector() = 0;
    // The answer time-out of one command in milliseconds (Timeout of section Main, in seconds).
    virtual int GetCommandTimeoutMs() = 0;
    // A question with the buttons Yes and No, asked from the job's worker thread; true for Yes.
    virtual bool AskYesNo(const std::string& caption, const std::string& text) = 0;
};
