#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Thread.h"

class CTransferJobHost;

// The worker of an event-log download: reads a transmitter's event log page by page (commands 63
// and 64 to address 0) and writes each event as a numbered line into a UTF-8 text file, at most
// the maximum count asked for, whatever the device answers; "Отмена" ends it between two pages.
// Every outcome ends with the connector's device ID at -1, which ends the progress dialog's wait.
class CLoadEventProcessor : public SockTools::Win32::CThread {
public:
    static constexpr int kOpenLogCode = 63;
    static constexpr int kReadEventsCode = 64;
    // The most answer bytes the program accepts for one page.
    static constexpr uint16_t kMaxAnswerBytes = 4096;

    CLoadEventProcessor(CTransferJobHost& host, uint16_t maxCount, uint8_t bank,
                        std::string fileName);
    ~CLoadEventProcessor() override;

protected:
    unsigned Run() override;

private:
    class COutputFile;
    // The download itself, from the output file's opening to the close of the connection.
    void Download();
    // Reads pages until an end condition; returns the final line and whether it goes out as a
    // failure line (not after a failed command, which has posted its own failure line).
    std::string ReadPages(uint32_t position, COutputFile& file, bool& failed);

    CTransferJobHost& host_;
    const uint16_t maxCount_;
    const uint8_t bank_;
    const std::string fileName_;
};
