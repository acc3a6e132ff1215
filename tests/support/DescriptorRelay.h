#pragma once

#include <cstddef>
#include <cstdint>
#include <thread>

#include "base/Event.h"

namespace testsupport {

// Copies what each of two descriptors delivers to the other, on a thread of its own, until
// Stop. A side that ends (end of file, an error, a hang-up) ends its direction, and the writing
// into the other side is shut down where that is a socket, so that the program there reads the
// end too. The descriptors stay the caller's and are made non-blocking.
class DescriptorRelay {
public:
    DescriptorRelay(int first, int second);
    DescriptorRelay(const DescriptorRelay&) = delete;
    DescriptorRelay& operator=(const DescriptorRelay&) = delete;
    ~DescriptorRelay();

    void Stop();

private:
    void Run();
    // Writes the bytes whole; false when the side cannot take them or the relay stops.
    bool WriteAll(int fd, const uint8_t* data, size_t length);

    const int fds_[2];
    SockTools::Win32::CEventFd stop_;
    std::thread thread_;
};

}  // namespace testsupport
