/*
 * Carries the NET lower device's data and its log. A written block gets its log line reserved
 * before the send and settled by the send's result; received bytes are logged and handed to the
 * bound protocol. ReadOnCaller holds the reader thread and reads on the caller's thread. The
 * destructor stops the thread before unbinding the protocol.
 */
#include "channels/NetPort.h"

#include <cstdio>

#include "protocol/LanPacketHelper.h"
#include "protocol/PacketLog.h"

CNetPort::CNetPort() : CLowerDevice("NET"), log_(kLogName) {}

CNetPort::~CNetPort() {
    StopThread();
    UnbindProtocol();
}

std::string CNetPort::FormatLine(const CDeferredLog::Record& record) {
    char title[48];
    // The length is printed in hex with at least two digits: 26 bytes show as "1A"; a title too
    // long for 48 characters is cut.
    std::snprintf(title, sizeof(title), "[%s] - OK. [%02zX]: ", record.title.c_str(),
                  record.length);
    return title + HexLineForLog(record.bytes.data(), record.length, record.bytes.size());
}

CDeferredLog::Ticket CNetPort::LogBytes(const char* direction, const uint8_t* data, size_t length,
                                        bool pending) {
    // With data hidden, only the LAN packet header's bytes are shown.
    size_t shown = IsDataHidden() ? CIrvakLanPacketHelper::kHeaderSize : length;
    return logLines_.Add(direction, data, length, shown, pending);
}

bool CNetPort::ReadOnCaller(uint32_t milliseconds) {
    if (!IsConnected()) {
        return false;
    }
    // Holding first keeps the reader thread off the descriptor while this thread reads.
    HoldReader();
    return ReadNow(milliseconds);
}

bool CNetPort::WritePacket(ByteBlock block) {
    return Write(block.data, block.length);
}

bool CNetPort::Write(const void* data, size_t length) {
    if (data == nullptr) {
        return false;
    }
    if (length == 0) {
        // An empty write succeeds without sending or logging.
        return true;
    }
    // The line takes its place before the send, so that it comes before the answer's line,
    // and is written only when the send succeeded.
    const CDeferredLog::Ticket line =
        LogBytes("WRITE", static_cast<const uint8_t*>(data), length, true);
    const bool sent = Send(data, length);
    logLines_.Settle(line, sent);
    logLines_.Flush();
    return sent;
}

bool CNetPort::OnReceive(const uint8_t* data, size_t length, size_t& consumed) {
    LogBytes("READ ", data, length);
    // All or nothing: the whole chunk counts as consumed when the protocol took it, else none.
    consumed = DeliverToProtocol(data, length) ? length : 0;
    logLines_.Flush();  // after the answer has woken its waiter
    return consumed > 0;
}
