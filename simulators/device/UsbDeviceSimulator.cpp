/*
 * Cuts the line's bytes into fixed reports and packs outgoing bytes into them. OnLineBytes gathers
 * bytes in pending_, records each whole report under the lock and passes the data of data-kind
 * reports to the device; Send splits a buffer into 62-byte pieces, one report each.
 */
#include "UsbDeviceSimulator.h"

#include <algorithm>
#include <array>

namespace devsim {

std::vector<std::vector<uint8_t>> CUsbDeviceSimulator::GetReceivedReports() const {
    std::lock_guard<std::mutex> lock(lock_);
    return reports_;
}

void CUsbDeviceSimulator::OnLineBytes(const uint8_t* data, size_t length, Clock::time_point) {
    pending_.insert(pending_.end(), data, data + length);
    size_t offset = 0;
    for (; pending_.size() - offset >= kReportSize; offset += kReportSize) {
        const uint8_t* report = pending_.data() + offset;
        {
            std::lock_guard<std::mutex> lock(lock_);
            reports_.emplace_back(report, report + kReportSize);
        }
        const size_t lengthByte = report[0];
        // Reports with a length byte outside 2..64, or of another kind, are recorded but not
        // passed on; a length byte of 12 with kind 1 passes 10 data bytes.
        if (lengthByte >= 2 && lengthByte <= kReportSize && report[1] == kDataKind) {
            ToDevice(report + 2, lengthByte - 2);
        }
    }
    // A partial report stays in pending_ until the rest arrives.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(offset));
}

bool CUsbDeviceSimulator::Send(const uint8_t* data, size_t length) {
    // 100 bytes give reports with length bytes 64 and 40, the rest zero-padded; zero bytes send
    // nothing and return true.
    for (size_t offset = 0; offset < length; offset += kMaxData) {
        const size_t chunk = std::min(kMaxData, length - offset);
        std::array<uint8_t, kReportSize> report{};
        report[0] = static_cast<uint8_t>(chunk + 2);
        report[1] = kDataKind;
        std::copy(data + offset, data + offset + chunk, report.begin() + 2);
        if (!WriteLine(report.data(), report.size())) {
            return false;
        }
    }
    return true;
}

}  // namespace devsim
