/*
 * Fills a packet from raw data or from one received report, and empties it; both fill paths end in
 * Assign, which always leaves a one-part, complete packet.
 */
#include "channels/usb/Packet.h"

bool CPacket::Assign(uint8_t kind, const uint8_t* data, size_t length) {
    Clear();
    if (data == nullptr && length > 0) {
        return false;
    }
    // Capacity is rounded up to the next multiple of kGrowStep: 62 bytes reserve 4096, and 4096
    // bytes reserve 8192.
    data_.reserve((length / kGrowStep + 1) * kGrowStep);
    data_.assign(data, data + length);
    lengthByte_ = static_cast<uint8_t>(length + kReportHeaderSize);
    kind_ = kind;
    partCount_ = 1;
    lastPart_ = 0;
    return true;
}

bool CPacket::AssignReport(const uint8_t* report, size_t length) {
    Clear();
    if (report == nullptr || length < kReportHeaderSize) {
        return false;
    }
    const size_t lengthByte = report[0];
    // A length byte below the header size would give a negative data length.
    if (lengthByte < kReportHeaderSize || lengthByte > length) {
        return false;
    }
    // Report {05 01 A1 A2 A3 FF FF}: length byte 5 gives kind 1 and data A1 A2 A3, and the bytes
    // past the length byte are ignored.
    return Assign(report[1], report + kReportHeaderSize, lengthByte - kReportHeaderSize);
}

void CPacket::Clear() {
    lengthByte_ = 0;
    kind_ = 0;
    partCount_ = 0;
    lastPart_ = 0;
    data_.clear();
}
