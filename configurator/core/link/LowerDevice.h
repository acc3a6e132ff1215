#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class CProtocol;

// A run of bytes handed to a lower device.
struct ByteBlock {
    const uint8_t* data = nullptr;
    size_t length = 0;
};

// The part of a byte-stream channel that moves bytes (serial port or modem, USB report device,
// TCP socket). It holds the protocol object attached for the current job; its reader thread
// hands every received byte to that protocol's OnData.
class CLowerDevice {
public:
    explicit CLowerDevice(std::string name);
    CLowerDevice(const CLowerDevice&) = delete;
    CLowerDevice& operator=(const CLowerDevice&) = delete;
    virtual ~CLowerDevice();

    // Waits for the device's own answer event (base: false).
    virtual bool Wait(uint32_t milliseconds);
    // On the calling thread, in place of the reader thread: waits up to the time for bytes and
    // hands what comes to the bound protocol, so that a worker waiting for a short answer gets it
    // without a hand-off between threads. False when this device is read only by its reader
    // thread (base), or cannot be read so now: the caller then waits for the protocol's event.
    virtual bool ReadOnCaller(uint32_t /*milliseconds*/) { return false; }
    // The time of the last ReadOnCaller whose read took every byte that had arrived by then;
    // none when it may have left bytes behind, or the device has been read otherwise since.
    virtual std::optional<std::chrono::steady_clock::time_point> InputEmptiedAt() const {
        return std::nullopt;
    }
    // Every lower device forwards to Write (base: false).
    virtual bool WritePacket(ByteBlock block);
    virtual bool Write(const void* data, size_t length);

    // Why the line went away since it was opened (it hung up, failed or was unplugged), in
    // words for the user; empty while it works (base: always).
    virtual std::string GetLineLoss() const { return {}; }
    // The reason of a lost line: "Связь с прибором потеряна: " and what went away.
    static std::string DescribeLineLoss(const std::string& what);

    // Binds a protocol object (null: none) and releases the one bound before, so that a job's
    // protocol object, its buffers and its log go away when the next job binds its own.
    void BindProtocol(std::shared_ptr<CProtocol> protocol);
    std::shared_ptr<CProtocol> GetProtocol() const;

    const std::string& GetName() const { return name_; }

    // While set, the data of the frames this device writes and reads is left out of its log
    // (the request in flight carries a password, PIN or key); the frame header is still logged.
    void SetDataHidden(bool hidden) { dataHidden_ = hidden; }
    bool IsDataHidden() const { return dataHidden_; }

protected:
    // Reader threads: offers received bytes to the bound protocol; false without one or when it
    // refuses them.
    bool DeliverToProtocol(const uint8_t* data, size_t length);
    // Releases the protocol. A derived class whose reader thread may still deliver bytes stops
    // that thread first and then calls this in its own destructor.
    void UnbindProtocol();
    // The line was found lost: ends the bound protocol's wait for an answer at once (the request
    // then fails and the channel tells GetLineLoss).
    void WakeProtocolForLoss();

private:
    const std::string name_;
    mutable std::mutex lock_;
    std::shared_ptr<CProtocol> protocol_;
    std::atomic<bool> dataHidden_{false};
};
