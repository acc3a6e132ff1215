#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "base/LogFile.h"
#include "base/Thread.h"
#include "channels/UsbLowerDevice.h"
#include "channels/usb/SPDevice.h"

// The lower device of the USB channel: cuts the protocol's frames into reports of at most 62
// data bytes and hands the data of received reports to the attached protocol. Its reader
// thread lives as long as the port and is stopped by a flag and joined; once the report device
// has gone it hands on what came before and then ends the protocol's wait.
class CUsbPort : public CUsbLowerDevice {
public:
    static constexpr const char* kLogName = "usb_port.log";
    static constexpr uint8_t kDataKind = 1;
    static constexpr uint32_t kReaderWaitMs = 1000;

    CUsbPort();
    ~CUsbPort() override;

    // A report device path used in place of /dev/DORENUSB<n> (empty: the default).
    void SetDevicePath(std::string path) override { device_.SetDevicePath(std::move(path)); }
    bool Open(int number) override;
    void Close() override;
    std::string GetOpenFailure() const override { return device_.GetOpenFailure(); }
    void SetStopFlag(std::shared_ptr<const std::atomic<bool>> stop) override {
        device_.SetStopFlag(std::move(stop));
    }
    // How long one report may wait for the device to take it (CSPDevice::kWriteTimeoutMs).
    void SetWriteTimeout(uint32_t milliseconds) { device_.SetWriteTimeout(milliseconds); }

    bool WritePacket(ByteBlock block) override { return Write(block.data, block.length); }
    // Sends the bytes as reports of kind 1; false for null data, a closed device or the first
    // report that cannot be written. Length 0 is done at once.
    bool Write(const void* data, size_t length) override;
    // The report device went away: "Связь с прибором потеряна: устройство ... отключено".
    std::string GetLineLoss() const override;

private:
    class CReader : public SockTools::Win32::CThread {
    public:
        explicit CReader(CUsbPort& owner) : owner_(owner) {}
        ~CReader() override { Wait(); }

    private:
        unsigned Run() override { return owner_.ReadPackets(); }
        CUsbPort& owner_;
    };

    unsigned ReadPackets();
    void LogPacket(const char* direction, const char* status, uint8_t kind, const uint8_t* data,
                   size_t length);

    CLogFile log_;
    CSPDevice device_;
    std::atomic<bool> stop_{false};
    CReader reader_{*this};  // last: joined before the members above go away
};
