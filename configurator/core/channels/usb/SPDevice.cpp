/*
 * Opens the report device file and starts a reader that takes one 64-byte report per read, turns
 * it into a packet, queues it in the fifo and signals packetReady_. Send builds a zero-padded
 * report from a packet and writes it under the current stop flag. Close stops the reader before
 * closing the file. A read error marks the file gone, so later writes fail.
 */
#include "channels/usb/SPDevice.h"

#include <array>
#include <cstring>

#include "protocol/PacketLog.h"

CSPDevice::CSPDevice(std::function<bool()> hideData) : hideData_(std::move(hideData)) {
    log_.Open(kLogName);
    log_.Write("---------------------------------");
}

CSPDevice::~CSPDevice() {
    Close();
}

std::string CSPDevice::DefaultDevicePath(const char* kind, int number) {
    return "/dev/DOREN" + std::string(kind) + std::to_string(number);
}

bool CSPDevice::Open(int index, int number) {
    if (index != 0) {
        return false;
    }
    // Closing first means a repeated Open never leaves an old reader running on a replaced file.
    Close();
    failure_.clear();
    path_ = devicePath_.empty() ? DefaultDevicePath("USB", number) : devicePath_;
    if (!file_.Open(path_)) {
        failure_ = file_.GetFailure();
        return false;
    }
    // Reading one report at a time keeps report boundaries even where the device is a stream.
    reader_ = std::make_unique<CDescriptorReader>(
        file_.GetFd(), kReportSize, 0,
        [this](const uint8_t* data, size_t length, CDescriptorReader::Clock::time_point) {
            OnReport(data, length);
        },
        [this](int error) { return OnReadError(error); });
    reader_->Start();
    return true;
}

void CSPDevice::Close() {
    if (reader_) {
        reader_->Stop();
        reader_.reset();
        // Wakes any WaitPacket caller, so it does not sleep out its whole time-out once no reader
        // is left to signal.
        packetReady_.Set();
    }
    file_.Close();
}

bool CSPDevice::Send(const CPacket& packet) {
    // At most 62 data bytes fit after the two header bytes of a 64-byte report.
    if (packet.GetLength() > kMaxReportData) {
        return false;
    }
    std::array<uint8_t, kReportSize> report{};
    report[0] = static_cast<uint8_t>(packet.GetLength() + CPacket::kReportHeaderSize);
    report[1] = packet.GetKind();
    if (packet.GetLength() > 0) {
        std::memcpy(report.data() + CPacket::kReportHeaderSize, packet.GetData(),
                    packet.GetLength());
    }
    return WriteReport(report.data(), report.size());
}

bool CSPDevice::WriteReport(const uint8_t* bytes, size_t length) {
    if (bytes == nullptr) {
        return false;
    }
    // The flag is copied under the lock, so SetStopFlag on another thread can replace it while
    // this write keeps its own reference.
    std::shared_ptr<const std::atomic<bool>> stop;
    {
        std::lock_guard<std::mutex> lock(stopLock_);
        stop = stop_;
    }
    return file_.WriteAll(bytes, length, writeTimeoutMs_, stop.get());
}

void CSPDevice::SetStopFlag(std::shared_ptr<const std::atomic<bool>> stop) {
    std::lock_guard<std::mutex> lock(stopLock_);
    stop_ = std::move(stop);
}

void CSPDevice::OnReport(const uint8_t* report, size_t length) {
    // With data hidden, the count passed for the log is at most the two header bytes.
    const bool hidden = hideData_ && hideData_();
    log_.Write("BUF - " +
               HexLineForLog(report, length,
                             hidden ? std::min(length, CPacket::kReportHeaderSize) : length));
    CPacket packet;
    if (!packet.AssignReport(report, length)) {
        return;  // shorter than its header or than its length byte: dropped
    }
    fifo_.Push(packet);
    packetReady_.Set();
}

bool CSPDevice::OnReadError(int /*error*/) {
    // The device was unplugged (or its other end went away): reading ends, writes fail from
    // now on, and the waiting reader is woken.
    file_.MarkGone();
    packetReady_.Set();
    return false;
}
