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
    : engine_(std::move(engine)) {}

CTcpDeviceSimulator::CTcpDeviceSimulator(DeviceScenario scenario)
    : engine_(std::make_shared<CDeviceEngine>(std::move(scenario))) {}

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
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listenFd_, 4) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error = std::strerror(errno);
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void CTcpDeviceSimulator::Stop() {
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

std::vector<std::vector<uint8_t>> CTcpDeviceSimulator::GetReceivedFrames() const {
    std::lock_guard<std::mutex> lock(framesLock_);
    return receivedFrames_;
}

bool CTcpDeviceSimulator::Pause(uint32_t milliseconds) {
    pollfd p{stop_.GetFd(), POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(milliseconds)) == 0;
}

bool CTcpDeviceSimulator::SendAll(int fd, const uint8_t* data, size_t length) {
    while (length > 0) {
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
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        return fds[1].revents == 0;
    }
}

void CTcpDeviceSimulator::Serve() {
    while (!stopping_ && WaitReadable(listenFd_)) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        ++connections_;
        ServeConnection(fd);
        ::close(fd);
    }
}

void CTcpDeviceSimulator::ServeConnection(int fd) {
    FrameReader reader;
    std::vector<uint8_t> buffer(65536);
    while (!stopping_ && WaitReadable(fd)) {
        ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        reader.Push(buffer.data(), static_cast<size_t>(n));
        Frame frame;
        while (reader.Next(frame)) {
            ++frames_;
            {
                std::lock_guard<std::mutex> lock(framesLock_);
                receivedFrames_.push_back(frame.raw);
            }
            if (frame.direction != kToDevice) {
                continue;
            }
            PacketReply reply = engine_->HandlePacket(frame.data.data(), frame.data.size());
            if (!Answer(fd, frame.raw, reply)) {
                return;
            }
        }
    }
}

bool CTcpDeviceSimulator::Answer(int fd, const std::vector<uint8_t>& requestFrame,
                                 const PacketReply& reply) {
    const std::optional<FaultRule>& fault = reply.fault;
    const Fault kind = fault ? fault->fault : Fault::kSilent;
    if (fault && kind == Fault::kDropConnection) {
        return false;
    }
    if (reply.packet.empty()) {
        return true;
    }
    std::vector<uint8_t> frame = EncodeFrame(kFromDevice, reply.packet);
    if (!fault) {
        return SendAll(fd, frame.data(), frame.size());
    }
    switch (kind) {
        case Fault::kLate:
            if (!Pause(static_cast<uint32_t>(fault->value))) {
                return false;
            }
            break;
        case Fault::kEcho:
            if (!SendAll(fd, requestFrame.data(), requestFrame.size()) || !Pause(2)) {
                return false;
            }
            break;
        case Fault::kGarbageFirst:
            frame.insert(frame.begin(), static_cast<size_t>(std::max(fault->value, 1)), 0x55);
            break;
        case Fault::kTwoFrames: {
            std::vector<uint8_t> twice = frame;
            twice.insert(twice.end(), frame.begin(), frame.end());
            frame = std::move(twice);
            break;
        }
        case Fault::kSplit: {
            size_t parts = static_cast<size_t>(std::max(fault->value, 2));
            size_t step = (frame.size() + parts - 1) / parts;
            for (size_t offset = 0; offset < frame.size(); offset += step) {
                size_t piece = std::min(step, frame.size() - offset);
                if (!SendAll(fd, frame.data() + offset, piece) || !Pause(2)) {
                    return false;
                }
            }
            return true;
        }
        default:
            break;
    }
    return SendAll(fd, frame.data(), frame.size());
}

}  // namespace devsim
