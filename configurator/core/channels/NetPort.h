#pragma once

#include <cstddef>
#include <cstdint>

#include "base/DeferredLog.h"
#include "base/LogFile.h"
#include "channels/SocketClient.h"
#include "link/LowerDevice.h"

// The lower device of the NET channel: writes frames to a TCP socket and hands everything the
// socket receives to the attached protocol. Logs both directions to eth_port.log.
class CNetPort : public CLowerDevice, public CSocketClient {
public:
    static constexpr const char* kLogName = "eth_port.log";

    CNetPort();
    ~CNetPort() override;

    bool WritePacket(ByteBlock block) override;
    // While connected: the socket is read on the calling thread, the receive thread held until
    // the next connection.
    bool ReadOnCaller(uint32_t milliseconds) override;
    std::optional<std::chrono::steady_clock::time_point> InputEmptiedAt() const override {
        return CSocketClient::InputEmptiedAt();
    }
    // False for null data, true for length 0, false without a socket or when the send fails.
    bool Write(const void* data, size_t length) override;

protected:
    bool OnReceive(const uint8_t* data, size_t length, size_t& consumed) override;

private:
    // Queues a line; `pending` for a write whose outcome is not known yet.
    CDeferredLog::Ticket LogBytes(const char* direction, const uint8_t* data, size_t length,
                                  bool pending = false);
    static std::string FormatLine(const CDeferredLog::Record& record);

    CLogFile log_;
    CDeferredLog logLines_{log_, &FormatLine};
};
