/*
 * Serves the stream protocol over TCP on loopback, one connection at a time, on one background
 * thread. Start binds and listens, then starts Serve, which accepts connections and hands each to
 * ServeConnection; that loop feeds every received chunk to the shared CStreamSession with a
 * Transport writing to the socket. Stop sets stopping_ and signals the stop_ event, whose
 * descriptor every poll here watches, so a blocked wait or a Pause wakes at once; then it joins
 * the thread and closes the listener. The connection count is atomic, so it can be read from any
 * thread.
 */
#include "TcpDeviceSimulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "SimWire.h"

namespace devsim {

CTcpDeviceSimulator::CTcpDeviceSimulator(std::shared_ptr<CDeviceEngine> engine)
    : session_(std::move(engine)) {}

CTcpDeviceSimulator::CTcpDeviceSimulator(std::vector<std::shared_ptr<CDeviceEngine>> engines)
    : session_(std::move(engines)) {}

CTcpDeviceSimulator::CTcpDeviceSimulator(DeviceScenario scenario)
    : session_(std::make_shared<CDeviceEngine>(std::move(scenario))) {}

CTcpDeviceSimulator::~CTcpDeviceSimulator() {
    Stop();
}

bool CTcpDeviceSimulator::Start(uint16_t port, std::string& error) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        error = std::strerror(errno);
        return false;
    }
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Loopback only, so nothing outside this host can connect.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // getsockname reads back the port the kernel chose when port was 0.
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listenFd_, 4) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error = std::strerror(errno);
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    port_ = ntohs(address.sin_port);
    // The thread starts only after listening has succeeded, so Serve never works with a -1
    // descriptor.
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void CTcpDeviceSimulator::Stop() {
    // The flag is set before the event, so a loop that wakes also sees it; the join comes before
    // closing listenFd_, so Serve never polls a closed descriptor. Before Start there is no
    // thread, and only the close is left to do.
    stopping_ = true;
    stop_.Set();
    if (thread_.joinable()) {
        thread_.join();
    }
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
    }
}

bool CTcpDeviceSimulator::Pause(uint32_t milliseconds) {
    pollfd p{stop_.GetFd(), POLLIN, 0};
    // True only when poll times out, that is, the whole wait passed with no stop; a stop or a poll
    // error gives false at once.
    return ::poll(&p, 1, static_cast<int>(milliseconds)) == 0;
}

bool CTcpDeviceSimulator::SendAll(int fd, const uint8_t* data, size_t length) {
    while (length > 0) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE instead of raising SIGPIPE.
        ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool CTcpDeviceSimulator::WaitReadable(int fd) {
    while (true) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stop_.GetFd(), POLLIN, 0}};
        // No timeout: the wait ends on data, a hang-up, an error or a stop.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A stop wins even when data is also waiting; a hang-up on fd gives true, and the recv
        // that follows returns 0 and ends the connection.
        return fds[1].revents == 0;
    }
}

void CTcpDeviceSimulator::Serve() {
    while (!stopping_ && WaitReadable(listenFd_)) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // A failed accept goes back to waiting.
            continue;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        ++connections_;
        // The connection is served on this thread, so a second client waits in the listen backlog
        // of 4 until this one ends.
        ServeConnection(fd);
        ::close(fd);
    }
}

void CTcpDeviceSimulator::ServeConnection(int fd) {
    struct Transport : IStreamTransport {
        Transport(CTcpDeviceSimulator& owner, int fd) : owner(owner), fd(fd) {}
        bool Send(const uint8_t* data, size_t length) override {
            return owner.SendAll(fd, data, length);
        }
        bool Pause(uint32_t milliseconds) override { return owner.Pause(milliseconds); }
        CTcpDeviceSimulator& owner;
        int fd;
    } transport(*this, fd);
    // Each connection starts with an empty frame reader.
    session_.Restart();
    std::vector<uint8_t> buffer(65536);
    while (!stopping_ && WaitReadable(fd)) {
        ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // The peer closing (0), a receive error or the session asking for a drop all end the
        // connection; Serve then closes fd.
        if (n <= 0 || !session_.OnBytes(buffer.data(), static_cast<size_t>(n), transport)) {
            return;
        }
    }
}

}  // namespace devsim
