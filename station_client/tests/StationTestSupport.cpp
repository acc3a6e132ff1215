#include "StationTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/Cp1251.h"

namespace stationtest {

// The layout is the text "IRVS", then type, total, length, a zero word, count and index as
// little-endian 32-bit words, then data: a 28-byte header, so 3 data bytes give 31 bytes.
Bytes FrameBytes(uint32_t type, uint32_t total, uint32_t length, uint32_t count, uint32_t index,
                 const Bytes& data) {
    return ByteWriter()
        .Text("IRVS")
        .U32(type)
        .U32(total)
        .U32(length)
        .U32(0)
        .U32(count)
        .U32(index)
        .Raw(data)
        .Get();
}

CRawPeer::CRawPeer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The port is left at zero so the kernel picks a free one, which getsockname then reads back
    // into port_.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(a);
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), size);
    ::listen(listenFd_, 4);
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &size);
    port_ = ntohs(a.sin_port);
    // The thread starts last, once listenFd_ and port_ are set, because Run reads listenFd_.
    thread_ = std::thread([this] { Run(); });
}

CRawPeer::~CRawPeer() {
    stop_ = true;
    thread_.join();
    // The connection is closed only after the join, so Run cannot be using fd_ at that point.
    CloseConnection();
    ::close(listenFd_);
}

void CRawPeer::Run() {
    while (!stop_) {
        int fd = -1;
        {
            std::lock_guard<std::mutex> lock(lock_);
            // fd_ is copied under the lock so poll and recv run without holding it, and Write or
            // CloseConnection need not wait for them.
            fd = fd_;
        }
        // Poll the connection once there is one, and the listening socket otherwise; the 5 ms
        // timeout makes the loop recheck stop_, which bounds how long the destructor's join waits.
        pollfd p{fd >= 0 ? fd : listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 5) <= 0)
            continue;
        if (fd < 0) {
            // If accept4 fails it returns -1, fd_ stays negative, and the next pass polls the
            // listening socket again.
            int accepted = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            std::lock_guard<std::mutex> lock(lock_);
            fd_ = accepted;
            continue;
        }
        uint8_t buffer[4096];
        ssize_t n = ::recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
        std::lock_guard<std::mutex> lock(lock_);
        // A recv error (n < 0) changes nothing. On end of stream, the fd_ == fd test skips the
        // close when CloseConnection has already closed that descriptor.
        if (n > 0) {
            received_.insert(received_.end(), buffer, buffer + n);
        } else if (n == 0 && fd_ == fd) {
            ::close(fd_);
            fd_ = -2;  // the client left; accept no other
        }
    }
}

bool CRawPeer::WaitForBytes(size_t count, std::chrono::milliseconds limit) {
    return WaitFor(
        [&] {
            std::lock_guard<std::mutex> lock(lock_);
            return received_.size() >= count;
        },
        limit);
}

Bytes CRawPeer::Received() {
    std::lock_guard<std::mutex> lock(lock_);
    return received_;
}

bool CRawPeer::Write(const Bytes& bytes) {
    std::lock_guard<std::mutex> lock(lock_);
    // A call returns true only when a connection exists and the whole buffer went out in a single
    // send; MSG_NOSIGNAL turns a write to a closed peer into a failed send instead of SIGPIPE.
    return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                           static_cast<ssize_t>(bytes.size());
}

void CRawPeer::CloseConnection() {
    std::lock_guard<std::mutex> lock(lock_);
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -2;
    }
}

std::string OversizedPacketLine(uint32_t total, size_t bound) {
    return "] - A server packet declares " + std::to_string(total) + " bytes, more than the " +
           std::to_string(bound) + " a packet may hold: the connection is closed\r\n";
}

rvc::CSessionOptions FastOptions(const std::string& folder) {
    rvc::CSessionOptions options;
    options.settingsFolder = folder;
    options.logFolder = folder;
    // Times that no test waits out unless it sets them short itself: a slowed process never
    // reaches them.
    options.requestTimeoutMs = kWaitLimitMs;
    // Every timeout gets the same kWaitLimitMs.
    options.keepAliveTimeoutMs = kWaitLimitMs;
    options.idleWaitMs = kWaitLimitMs;  // no keep-alive unless a test asks for one
    options.connectTimeoutMs = kWaitLimitMs;
    options.sendTimeoutMs = kWaitLimitMs;
    return options;
}

std::string Cp1251(const std::string& utf8) {
    return Utf8ToCp1251(utf8);
}

}  // namespace stationtest
