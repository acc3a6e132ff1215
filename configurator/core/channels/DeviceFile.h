#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// A device file (serial port, report device) opened for reading and writing and held
// exclusively: other openers see it busy. The descriptor is non-blocking; reads are driven by
// poll(), writes wait for room up to a time limit or until the job's stop flag is set.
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
    int GetFd() const { return fd_.load(); }
    const std::string& GetFailure() const { return failure_; }

    // A wait for room looks at the stop flag at least this often.
    static constexpr uint32_t kStopSliceMs = 100;

    // Writes every byte, waiting for room at most `timeoutMs` in all. False on an error, when
    // the time runs out or once `stop` (when given) is set.
    bool WriteAll(const void* data, size_t length, uint32_t timeoutMs,
                  const std::atomic<bool>* stop = nullptr);

private:
    std::atomic<int> fd_{-1};
    std::string failure_;
};

// Why a device file could not be opened, for the user: no permission (and the group that owns
// the device), held by another program, missing, or the system's own words.
std::string DescribeOpenFailure(const std::string& path, int error);
