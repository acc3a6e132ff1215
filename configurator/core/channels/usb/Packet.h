#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// One packet of the USB report device: a 4-byte header (report length byte, kind, part count,
// index of the last part received) and its data. A packet assigned from data, or taken from one
// received report, is complete at once.
class CPacket {
public:
    // Report layout: length byte (data length + 2), kind, then the data.
    static constexpr size_t kReportHeaderSize = 2;
    static constexpr size_t kGrowStep = 4096;

    bool Assign(uint8_t kind, const uint8_t* data, size_t length);
    // Takes the packet that one received report carries; false (and the packet empty) when the
    // report is shorter than its header or than its length byte, or the length byte is below 2.
    bool AssignReport(const uint8_t* report, size_t length);
    void Clear();

    uint8_t GetLengthByte() const { return lengthByte_; }
    uint8_t GetKind() const { return kind_; }
    uint8_t GetPartCount() const { return partCount_; }
    uint8_t GetLastPart() const { return lastPart_; }
    bool IsComplete() const { return partCount_ > 0 && lastPart_ + 1 == partCount_; }

    const uint8_t* GetData() const { return data_.data(); }
    size_t GetLength() const { return data_.size(); }
    std::span<const uint8_t> Bytes() const { return data_; }

private:
    uint8_t lengthByte_ = 0;
    uint8_t kind_ = 0;
    uint8_t partCount_ = 0;
    uint8_t lastPart_ = 0;
    std::vector<uint8_t> data_;
};
