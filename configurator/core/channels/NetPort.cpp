#include "channels/NetPort.h"

#include <cstdio>

#include "protocol/LanPacketHelper.h"
#include "protocol/PacketLog.h"

CNetPort::CNetPort() : CLowerDevice("NET"), log_(kLogName) {}

CNetPort::~CNetPort() {
    StopThread();
    UnbindProtocol();
}

void CNetPort::LogBytes(const char* direction, const uint8_t* data, size_t length) {
    if (!log_.IsActive()) {
        return;
    }
    size_t shown = IsDataHidden() ? CIrvakLanPacketHelper::kHeaderSize : length;
    char title[48];
    std::snprintf(title, sizeof(title), "[%s] - OK. [%02zX]: ", direction, length);
    log_.Write(title + HexLineForLog(data, length, shown));
}

bool CNetPort::WritePacket(ByteBlock block) {
    return Write(block.data, block.length);
}

bool CNetPort::Write(const void* data, size_t length) {
    if (data == nullptr) {
        return false;
    }
    if (length == 0) {
        return true;
    }
    if (!Send(data, length)) {
        return false;
    }
    LogBytes("WRITE", static_cast<const uint8_t*>(data), length);
    return true;
}

bool CNetPort::OnReceive(const uint8_t* data, size_t length, size_t& consumed) {
    LogBytes("READ ", data, length);
    consumed = DeliverToProtocol(data, length) ? length : 0;
    return consumed > 0;
}
