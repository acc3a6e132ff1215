#include "channels/usb/UsbPort.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "protocol/PacketLog.h"

CUsbPort::CUsbPort() : log_(kLogName), device_([this] { return IsDataHidden(); }) {
    reader_.Start();
}

CUsbPort::~CUsbPort() {
    stop_ = true;
    device_.SignalPacketReady();
    reader_.Wait();
    device_.Close();
    UnbindProtocol();
}

bool CUsbPort::Open(int number) {
    return device_.Open(0, number);
}

void CUsbPort::Close() {
    device_.Close();
}

void CUsbPort::LogPacket(const char* direction, const char* status, uint8_t kind,
                         const uint8_t* data, size_t length) {
    char line[64];
    std::snprintf(line, sizeof(line), "[%s] - %s. [%d][%02X]: ", direction, status, kind,
                  static_cast<unsigned>(length));
    // Data of a request that carries a secret stays out of the log; kind and length remain.
    log_.Write(line + HexLineForLog(data, length, IsDataHidden() ? 0 : length));
}

bool CUsbPort::Write(const void* data, size_t length) {
    if (data == nullptr || !device_.IsOpen()) {
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t offset = 0; offset < length; offset += CSPDevice::kMaxReportData) {
        const size_t chunk = std::min(length - offset, CSPDevice::kMaxReportData);
        CPacket packet;
        packet.Assign(kDataKind, bytes + offset, chunk);
        const bool sent = device_.Send(packet);
        LogPacket("WRITE", sent ? "OK" : "ОШИБКА", kDataKind, bytes + offset, chunk);
        if (!sent) {
            return false;
        }
    }
    return true;
}

std::string CUsbPort::GetLineLoss() const {
    return device_.IsGone() ? DescribeLineLoss("устройство " + device_.GetPath() + " отключено")
                            : std::string();
}

unsigned CUsbPort::ReadPackets() {
    CPacket packet;
    bool lossTold = false;
    while (!stop_) {
        device_.WaitPacket(kReaderWaitMs);
        // Every queued packet goes up at once, so that an answer cut into several reports is
        // not held back one wait per report.
        while (!stop_ && device_.PopPacket(packet)) {
            try {
                LogPacket("READ ", "OK", packet.GetKind(), packet.GetData(), packet.GetLength());
                if (packet.GetKind() == kDataKind) {
                    DeliverToProtocol(packet.GetData(), packet.GetLength());
                }
            } catch (const std::bad_alloc&) {
                // The report is dropped with the answer being put together; its request gets
                // no answer and says so, and reading goes on.
                SockTools::Win32::CThread::LogFault("USB reader",
                                                    "out of memory, a report is dropped");
            }
        }
        // The device has gone: what it sent before is delivered above, and the request that
        // waits for more ends now.
        const bool gone = device_.IsGone();
        if (gone && !lossTold) {
            WakeProtocolForLoss();
        }
        lossTold = gone;
    }
    return 0;
}
