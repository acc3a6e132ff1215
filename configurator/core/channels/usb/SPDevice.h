#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "base/Event.h"
#include "base/LogFile.h"
#include "channels/DescriptorReader.h"
#include "channels/DeviceFile.h"
#include "channels/usb/Packet.h"
#include "channels/usb/PacketFifo.h"

// The devices' USB report device: one read returns one 64-byte report, one write sends one.
// A reader thread turns every report into a packet and queues it; Close stops and joins it. A
// failed read (the device unplugged) ends reading, wakes WaitPacket and fails every later write.
class CSPDevice {
public:
    static constexpr size_t kReportSize = 64;
    static constexpr size_t kMaxReportData = kReportSize - CPacket::kReportHeaderSize;
    static constexpr uint32_t kWriteTimeoutMs = 5000;
    static constexpr const char* kLogName = "s_dev.log";

    // `hideData`, when given, tells whether report data must be left out of the log (the
    // request in flight carries a secret); it is called on the reader thread.
    explicit CSPDevice(std::function<bool()> hideData = nullptr);
    CSPDevice(const CSPDevice&) = delete;
    CSPDevice& operator=(const CSPDevice&) = delete;
    ~CSPDevice();

    // "/dev/DOREN" + kind + number, the device's udev name.
    static std::string DefaultDevicePath(const char* kind, int number);
    // A path used in place of the default one (empty: the default).
    void SetDevicePath(std::string path) { devicePath_ = std::move(path); }

    // Opens report device `number`; only index 0 exists.
    bool Open(int index, int number);
    void Close();
    bool IsOpen() const { return file_.IsOpen() && !file_.IsGone(); }
    // The device went away while open (unplugged).
    bool IsGone() const { return file_.IsOpen() && file_.IsGone(); }
    // The path of the device opened last.
    const std::string& GetPath() const { return path_; }
    const std::string& GetOpenFailure() const { return failure_; }

    // Sends the packet as one report, zero-padded to 64 bytes.
    bool Send(const CPacket& packet);
    // One write that must send every byte within the write time-out; it also ends, failed, once
    // the stop flag is set.
    bool WriteReport(const uint8_t* bytes, size_t length);
    // The job's stop flag (null: none).
    void SetStopFlag(std::shared_ptr<const std::atomic<bool>> stop);
    void SetWriteTimeout(uint32_t milliseconds) { writeTimeoutMs_ = milliseconds; }

    bool PopPacket(CPacket& packet) { return fifo_.Pop(packet); }
    bool WaitPacket(uint32_t milliseconds) { return packetReady_.Wait(milliseconds); }
    // Wakes a waiter of WaitPacket.
    void SignalPacketReady() { packetReady_.Set(); }
    size_t GetQueuedCount() const { return fifo_.GetCount(); }

private:
    void OnReport(const uint8_t* report, size_t length);
    bool OnReadError(int error);

    std::function<bool()> hideData_;
    std::string devicePath_;
    std::string path_;
    std::string failure_;
    CDeviceFile file_;
    std::atomic<uint32_t> writeTimeoutMs_{kWriteTimeoutMs};
    mutable std::mutex stopLock_;
    std::shared_ptr<const std::atomic<bool>> stop_;
    CPacketFifo fifo_;
    SockTools::Win32::CEvent packetReady_{false, false};
    CLogFile log_;
    std::unique_ptr<CDescriptorReader> reader_;  // last: stopped before the members above go
};
