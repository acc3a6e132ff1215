#include "channels/SocketClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

// The addresses of a host: a name lookup first, then the text as a dotted address.
bool ResolveHost(const std::string& host, uint16_t port, std::vector<sockaddr_storage>& out,
                 std::vector<socklen_t>& lengths) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    std::string service = std::to_string(port);
    if (!host.empty() && ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list) == 0) {
        for (addrinfo* a = list; a != nullptr; a = a->ai_next) {
            sockaddr_storage address{};
            std::memcpy(&address, a->ai_addr, a->ai_addrlen);
            out.push_back(address);
            lengths.push_back(a->ai_addrlen);
        }
        ::freeaddrinfo(list);
    }
    if (out.empty()) {
        sockaddr_in v4{};
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        if (::inet_pton(AF_INET, host.c_str(), &v4.sin_addr) == 1) {
            sockaddr_storage address{};
            std::memcpy(&address, &v4, sizeof(v4));
            out.push_back(address);
            lengths.push_back(sizeof(v4));
        }
    }
    return !out.empty();
}

// How often a connect that waits looks at the stop flag.
constexpr int kConnectSliceMs = 100;

// Connects a blocking socket within the time-out; a stop flag that is set ends the wait.
bool ConnectWithin(int fd, const sockaddr* address, socklen_t length, uint32_t timeoutMs,
                   const std::atomic<bool>* stop) {
    int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    bool connected = ::connect(fd, address, length) == 0;
    if (!connected && errno == EINPROGRESS) {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        pollfd p{fd, POLLOUT, 0};
        int ready = 0;
        while (stop == nullptr || !*stop) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                break;
            }
            ready = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left, kConnectSliceMs)));
            if (ready > 0 || (ready < 0 && errno != EINTR)) {
                break;
            }
        }
        int error = 0;
        socklen_t errorLength = sizeof(error);
        connected = ready == 1 &&
                    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) == 0 && error == 0;
    }
    ::fcntl(fd, F_SETFL, flags);
    return connected;
}

}  // namespace

CSocketClient::CSocketClient()
    : wake_(false), receiveBuffer_(kReceiveBufferSize), scratch_(kReceiveBufferSize) {}

CSocketClient::~CSocketClient() {
    StopThread();
}

void CSocketClient::StopThread() {
    {
        std::lock_guard<std::mutex> lock(lock_);
        stop_ = true;
    }
    wake_.Set();
    changed_.notify_all();
    Wait();
    std::lock_guard<std::mutex> lock(lock_);
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        connected_ = false;
    }
}

void CSocketClient::SetAddress(std::string host, uint16_t port) {
    host_ = std::move(host);
    port_ = port;
}

std::string CSocketClient::GetErrorText() const {
    std::lock_guard<std::mutex> lock(lock_);
    return errorText_;
}

void CSocketClient::SetError(std::string text) {
    std::lock_guard<std::mutex> lock(lock_);
    errorText_ = std::move(text);
}

bool CSocketClient::Connect(const std::atomic<bool>* stop) {
    Disconnect();
    ReleaseReader();  // a new connection is read by the receive thread until a worker holds it
    // The receive thread starts with the first connection: starting it in the constructor would
    // let it call into a derived object that is not yet built.
    if (!IsStarted()) {
        Start();
    }
    std::vector<sockaddr_storage> addresses;
    std::vector<socklen_t> lengths;
    if (!ResolveHost(host_, port_, addresses, lengths)) {
        SetError("Невозможно получить адрес сервера");
        return false;
    }
    int fd = -1;
    for (size_t i = 0; i < addresses.size() && fd < 0; ++i) {
        const auto* address = reinterpret_cast<const sockaddr*>(&addresses[i]);
        fd = ::socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            SetError("Невозможно создать сокет");
            return false;
        }
        uint32_t sendMs = sendTimeoutMs_;
        timeval sendTimeout{static_cast<time_t>(sendMs / 1000),
                            static_cast<suseconds_t>((sendMs % 1000) * 1000)};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof(sendTimeout));
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        if (!ConnectWithin(fd, address, lengths[i], connectTimeoutMs_, stop)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        SetError("Невозможно подсоединиться к серверу");
        return false;
    }
    // The receive buffer starts empty for every connection; it is reset here, before the
    // connection is handed to the receive thread, because a worker may read it first.
    receiveUsed_ = 0;
    {
        std::lock_guard<std::mutex> lock(lock_);
        fd_ = fd;
        connected_ = true;
    }
    changed_.notify_all();
    return true;
}

void CSocketClient::Disconnect() {
    {
        std::unique_lock<std::mutex> lock(lock_);
        if (fd_ < 0) {
            return;
        }
        connected_ = false;
        ::shutdown(fd_, SHUT_RDWR);
        wake_.Set();
        changed_.notify_all();  // a held receive thread is parked on changed_
        // The receive thread lets go of the socket before it is closed (unless this is it).
        if (readerThread_.load() != std::this_thread::get_id()) {
            changed_.wait(lock, [this] { return !readerUsingSocket_; });
        }
        ::close(fd_);
        fd_ = -1;
    }
    OnDisconnect();
}

bool CSocketClient::Send(const void* data, size_t length) {
    if (data == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> lock(lock_);
    if (fd_ < 0 || !connected_) {
        return false;
    }
    const auto* p = static_cast<const uint8_t*>(data);
    int limit = sendChunkLimit_;
    while (length > 0) {
        size_t piece = limit > 0 ? std::min(length, static_cast<size_t>(limit)) : length;
        ssize_t n = ::send(fd_, p, piece, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;  // peer gone, or the send time-out ran out
        }
        p += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool CSocketClient::OnReceive(const uint8_t* /*data*/, size_t /*length*/, size_t& consumed) {
    consumed = 0;
    return false;
}

void CSocketClient::Deliver(const uint8_t* data, size_t length) {
    if (receiveUsed_ + length > receiveBuffer_.size()) {
        receiveUsed_ = 0;  // no room: everything buffered is dropped, the new bytes too
        return;
    }
    std::memcpy(receiveBuffer_.data() + receiveUsed_, data, length);
    receiveUsed_ += length;
    size_t consumed = 0;
    try {
        OnReceive(receiveBuffer_.data(), receiveUsed_, consumed);
    } catch (const std::bad_alloc&) {
        // As on an overflow, what was received and not taken is dropped (the answer being put
        // together too: its request gets no answer and says so), and reading goes on.
        receiveUsed_ = 0;
        LogFault("Socket reader", "out of memory, the received bytes are dropped");
        return;
    }
    consumed = std::min(consumed, receiveUsed_);
    if (consumed > 0) {
        std::memmove(receiveBuffer_.data(), receiveBuffer_.data() + consumed,
                     receiveUsed_ - consumed);
        receiveUsed_ -= consumed;
    }
}

void CSocketClient::HoldReader() {
    std::unique_lock<std::mutex> lock(lock_);
    if (holdAsked_) {
        return;
    }
    holdAsked_ = true;
    wake_.Set();
    changed_.wait(lock, [this] { return readerParked_ || !readerUsingSocket_ || stop_; });
}

void CSocketClient::ReleaseReader() {
    {
        std::lock_guard<std::mutex> lock(lock_);
        holdAsked_ = false;
    }
    changed_.notify_all();
}

void CSocketClient::ParkWhileHeld(int fd) {
    std::unique_lock<std::mutex> lock(lock_);
    if (!holdAsked_) {
        return;
    }
    readerParked_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this, fd] { return !holdAsked_ || stop_ || !connected_ || fd_ != fd; });
    readerParked_ = false;
}

bool CSocketClient::ReadNow(uint32_t milliseconds) {
    int fd;
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (fd_ < 0 || !connected_) {
            return false;
        }
        fd = fd_;
    }
    inputEmptiedAt_.store(kNotEmptied, std::memory_order_relaxed);
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(milliseconds));
    if (ready > 0 && !ReceiveOnce(fd, true)) {
        DropConnection(fd);
        // The parked receive thread lets go of the lost connection before another is made.
        std::unique_lock<std::mutex> lock(lock_);
        changed_.wait(lock, [this] { return !readerUsingSocket_ || stop_; });
    }
    return true;
}

std::optional<std::chrono::steady_clock::time_point> CSocketClient::InputEmptiedAt() const {
    const int64_t at = inputEmptiedAt_.load(std::memory_order_relaxed);
    if (at == kNotEmptied) {
        return std::nullopt;
    }
    using Clock = std::chrono::steady_clock;
    return Clock::time_point(Clock::duration(at));
}

bool CSocketClient::ReceiveOnce(int fd, bool onCaller) {
    inputEmptiedAt_.store(kNotEmptied, std::memory_order_relaxed);
    ssize_t n = ::recv(fd, scratch_.data(), scratch_.size(), MSG_DONTWAIT);
    if (onCaller && n > 0 && static_cast<size_t>(n) < scratch_.size()) {
        inputEmptiedAt_.store(std::chrono::steady_clock::now().time_since_epoch().count(),
                              std::memory_order_relaxed);
    }
    if (n > 0) {
        // Bytes arriving after a disconnect are ignored.
        if (connected_) {
            Deliver(scratch_.data(), static_cast<size_t>(n));
        }
        return true;
    }
    return n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK);
}

void CSocketClient::DropConnection(int fd) {
    bool dropped = false;
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (fd_ == fd && connected_) {
            connected_ = false;
            ::shutdown(fd, SHUT_RDWR);
            ::close(fd);
            fd_ = -1;
            dropped = true;
        }
    }
    changed_.notify_all();  // a parked receive thread sees the connection gone
    if (dropped) {
        OnDisconnect();
    }
}

unsigned CSocketClient::Run() {
    readerThread_ = std::this_thread::get_id();
    while (true) {
        int fd;
        {
            std::unique_lock<std::mutex> lock(lock_);
            changed_.wait(lock, [this] { return stop_ || (connected_ && fd_ >= 0); });
            if (stop_) {
                break;
            }
            fd = fd_;
            readerUsingSocket_ = true;
        }
        OnConnect();
        bool dropped = false;
        while (!stop_ && connected_ && !dropped) {
            ParkWhileHeld(fd);
            if (stop_ || !connected_) {
                break;
            }
            pollfd fds[2] = {{fd, POLLIN, 0}, {wake_.GetFd(), POLLIN, 0}};
            int ready = ::poll(fds, 2, -1);
            if (ready < 0) {
                if (errno == EINTR) {
                    continue;
                }
                dropped = true;
                break;
            }
            if (fds[1].revents != 0) {
                wake_.Reset();
                continue;
            }
            if (fds[0].revents == 0) {
                continue;
            }
            dropped = !ReceiveOnce(fd, false);
        }
        // Closed while still marked as in use, so that a new connection made meanwhile is
        // never taken for this one.
        if (dropped) {
            DropConnection(fd);
        }
        {
            std::lock_guard<std::mutex> lock(lock_);
            readerUsingSocket_ = false;
        }
        changed_.notify_all();
    }
    return 0;
}
