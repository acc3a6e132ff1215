#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// A device file (serial port, report device) opened for reading and writing and held
// exclusively: other openers see it busy. The descriptor is non-blocking; reads are driven by
// poll(), writes wait for room up to a time limit or until the job's stop flag is set. Once the
// device is found gone (by a write here, or by its reader through MarkGone) nothing more is
// written to it until it is opened again.
class CDeviceFile {
public:
    CDeviceFile() = default;
    CDeviceFile(const CDeviceFile&) = delete;
    CDeviceFile& operator=(const CDeviceFile&) = delete;
    ~CDeviceFile() { Close(); }

    // Opens an existing file. False when it cannot be opened or is held by someone else;
    // GetFailure then says why, in words for the user.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_.load() >= 0; }
    // The device went away while open: unplugged, or the far end of a pseudo-terminal closed.
    bool IsGone() const { return gone_; }
    void MarkGone() { gone_ = true; }
    int GetFd() const { return fd_.load(); }
    const std::string& GetFailure() const { return failure_; }

    // A wait for room looks at the stop flag at least this often.
    static constexpr uint32_t kStopSliceMs = 100;

    // Writes every byte, waiting for room at most `timeoutMs` in all. False on an error, when
    // the time runs out, when the device is gone, or once `stop` (when given) is set: a set stop
    // lets no byte more through.
    bool WriteAll(const void* data, size_t length, uint32_t timeoutMs,
                  const std::atomic<bool>* stop = nullptr);

private:
    std::atomic<int> fd_{-1};
    std::atomic<bool> gone_{false};
    std::string failure_;
};

// True for a failed read's or write's error that means the device has gone for good: end of
// file or a hang-up (0), EIO, ENXIO, ENODEV, EBADF, EPIPE.
bool MeansDeviceGone(int error);

// Why a device file could not be opened, for the user: no permission (and the group that owns
// the device), held by another program, missing, or the system's own words.
std::string DescribeOpenFailure(const std::string& path, int error);
