#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "LineFrontEnd.h"

namespace devsim {

// The transmitter behind the USB report device: a pseudo-terminal that carries fixed 64-byte
// reports (length byte = data length + 2, kind 1 for protocol data, data, zero padding). The
// device writes each report whole, so a reader that takes 64 bytes at a time keeps the
// boundaries.
class CUsbDeviceSimulator : public CLineFrontEnd {
public:
    static constexpr size_t kReportSize = 64;
    static constexpr size_t kMaxData = kReportSize - 2;
    static constexpr uint8_t kDataKind = 1;

    using CLineFrontEnd::CLineFrontEnd;
    ~CUsbDeviceSimulator() override { Stop(); }

    // Every report the configurator wrote, as it came.
    std::vector<std::vector<uint8_t>> GetReceivedReports() const;

protected:
    void OnLineBytes(const uint8_t* data, size_t length, Clock::time_point) override;
    bool Send(const uint8_t* data, size_t length) override;

private:
    std::vector<uint8_t> pending_;
    mutable std::mutex lock_;
    std::vector<std::vector<uint8_t>> reports_;
};

}  // namespace devsim
