#include "channels/DescriptorReader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

CDescriptorReader::CDescriptorReader(int fd, size_t readSize, uint32_t retryDelayMs,
                                     DataHandler onData, ErrorHandler onError)
    : fd_(fd),
      retryDelayMs_(retryDelayMs),
      buffer_(readSize),
      onData_(std::move(onData)),
      onError_(std::move(onError)) {}

CDescriptorReader::~CDescriptorReader() {
    Stop();
}

void CDescriptorReader::Stop() {
    stop_ = true;
    wake_.Set();
    Wait();
}

unsigned CDescriptorReader::Run() {
    while (!stop_) {
        pollfd waits[2] = {{fd_, POLLIN, 0}, {wake_.GetFd(), POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return 1;
        }
        if (stop_ || (waits[1].revents & POLLIN) != 0) {
            break;
        }
        int error = 0;
        if ((waits[0].revents & POLLIN) != 0) {
            ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
            if (n > 0) {
                onData_(buffer_.data(), static_cast<size_t>(n), Clock::now());
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                continue;
            }
            error = n < 0 ? errno : 0;
        } else if ((waits[0].revents & POLLNVAL) != 0) {
            error = EBADF;
        } else if ((waits[0].revents & POLLERR) != 0) {
            error = EIO;
        }
        if (!onError_(error)) {
            break;
        }
        // Pause before the next try; a stop ends the pause at once.
        pollfd pause{wake_.GetFd(), POLLIN, 0};
        ::poll(&pause, 1, static_cast<int>(retryDelayMs_));
    }
    return 0;
}
