#pragma once

#include <termios.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/Event.h"
#include "channels/DescriptorReader.h"
#include "channels/DeviceFile.h"

// A serial port on termios: raw bytes, no flow control, held exclusively. A reader thread waits
// in poll() and hands every received byte to OnByte; Close wakes and joins it. The settings the
// port had are restored when it is closed. A line that hangs up or fails (an adapter pulled out,
// the far end of a pseudo-terminal closed) is lost: reading stops, waits end and writes fail at
// once, and OnLineLost tells the owner.
class CCommPort {
public:
    using Clock = std::chrono::steady_clock;

    enum class Parity { None, Odd, Even };
    enum class StopBits { One, Two };
    enum class LineFunction { SetDtr, ClearDtr, SetRts, ClearRts };

    // A read that fails this many times in a row ends reading until the port is opened again.
    static constexpr int kMaxReadFailures = 10;
    static constexpr uint32_t kReadRetryMs = 100;
    static constexpr size_t kReadSize = 256;
    // A write may take 1 ms per byte plus 100 ms before it counts as failed.
    static constexpr uint32_t kWriteConstantMs = 100;
    static constexpr uint32_t kWaitSliceMs = 100;

    CCommPort() = default;
    CCommPort(const CCommPort&) = delete;
    CCommPort& operator=(const CCommPort&) = delete;
    virtual ~CCommPort();

    // Opens the port named by a `Port` value (a device path, or COMn) with these line settings;
    // the speed in baud, also one that termios has no constant for. False when it cannot be
    // opened or set up; GetOpenFailure then says why.
    virtual bool Open(const std::string& name, int speed, int dataBits = 8,
                      Parity parity = Parity::None, StopBits stopBits = StopBits::One);
    bool Close();
    bool IsOpen() const { return file_.IsOpen(); }
    // The line hung up or failed since it was opened.
    bool IsLineLost() const { return file_.IsGone(); }
    const std::string& GetPath() const { return path_; }
    const std::string& GetOpenFailure() const { return failure_; }

    // Waits for room as long as the line needs for the bytes; ends, failed, once `stop` (when
    // given) is set.
    bool Write(const void* data, size_t length, const std::atomic<bool>* stop = nullptr);
    bool WriteByte(uint8_t byte) { return Write(&byte, 1); }
    // Waits in slices of 100 ms (at least one) while the port is open, its line not lost and
    // `stop` (when given) not set; true when an answer was signalled.
    bool WaitAnswer(uint32_t milliseconds, const std::atomic<bool>* stop = nullptr);
    void SignalAnswer() { answer_.Set(); }
    // Reads on the calling thread, the reader thread held from the first call until ResumeReader
    // or Close: what arrives within the time goes to OnByte as from the reader thread. False
    // when the port is closed or its line lost.
    bool ReadOnCaller(uint32_t milliseconds);
    // Lets the reader thread read again.
    void ResumeReader();
    // When the last ReadOnCaller took every byte that had arrived (CDescriptorReader).
    std::optional<Clock::time_point> InputEmptiedAt() const;
    void ClearAnswer() { answer_.Reset(); }
    // Raises or drops DTR or RTS. False when closed; a port without modem lines (a
    // pseudo-terminal) refuses quietly and counts as done.
    bool SetLine(LineFunction function);

protected:
    // Called on the reader thread for every received byte.
    virtual void OnByte(uint8_t /*byte*/) {}
    // Called once when the line is found lost by a read, on the thread that read.
    virtual void OnLineLost() {}
    // On the reader thread: when the bytes being handed to OnByte were read.
    Clock::time_point GetReadTime() const { return readTime_; }

private:
    void OnRead(const uint8_t* data, size_t length, Clock::time_point when);
    bool OnReadError(int error);
    bool Configure(int speed, int dataBits, Parity parity, StopBits stopBits);

    CDeviceFile file_;
    std::string path_;
    std::string failure_;
    termios savedSettings_{};
    std::optional<int> savedSpeed_;
    bool settingsSaved_ = false;
    std::unique_ptr<CDescriptorReader> reader_;
    int readFailures_ = 0;  // reader thread only
    Clock::time_point readTime_{};
    SockTools::Win32::CEvent answer_{false, false};
};
