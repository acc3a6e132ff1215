/*
 * Simulates the station server over loopback TCP: an accept thread takes connections, and one
 * serve thread per connection reads frames, answers keep-alives and answers each completed request
 * packet from the DataSet or the fake device. Setters configure faults, held answers, dribbled
 * writes and the data; pushes go to logged-in clients, and getters read counters back. Shared
 * state is guarded by lock_, and changed_ wakes waiters; Start must come first and Stop joins
 * every thread.
 */
#include "StationServerSim.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "base/Cp1251.h"

namespace stationsim {

namespace {

constexpr const char* kTextBadLogin = "Неверное имя пользователя или пароль";
constexpr const char* kTextNoLogin = "Вход не выполнен";
constexpr const char* kTextNoDevice = "Устройство не подключено";
constexpr const char* kTextUnknownRequest = "Неизвестный запрос";
// Both numbers form the tail of the exact login string the client must send.
constexpr uint32_t kClientVersion = 262150;
constexpr int kLoginNumber = 3;

// Records go back to back with no count in front; the devices answer adds its own count.
Bytes Concat(const std::vector<SimRecord>& records) {
    Bytes out;
    for (const SimRecord& r : records) {
        PutBytes(out, r.Encode());
    }
    return out;
}

const std::vector<SimRecord>& ListOf(const std::map<uint32_t, std::vector<SimRecord>>& lists,
                                     uint32_t objectId) {
    // A static empty list lets an unknown object ID still return a valid reference.
    static const std::vector<SimRecord> kNone;
    auto it = lists.find(objectId);
    return it != lists.end() ? it->second : kNone;
}

// The string at the front of a request body; false when it is not wholly there.
bool ReadText(const Bytes& body, size_t offset, std::string& text) {
    if (body.size() < offset + 4) {
        return false;
    }
    const uint32_t count = GetU32(body.data() + offset);
    // Subtracting instead of adding offset, 4 and count cannot overflow, and the check above keeps
    // the subtraction from wrapping.
    if (body.size() - offset - 4 < count) {
        return false;
    }
    text.assign(reinterpret_cast<const char*>(body.data() + offset + 4), count);
    return true;
}

}  // namespace

// sendLock serialises writes and guards closed, so no thread writes to or shuts down an fd once
// Serve has closed it; loggedIn is atomic because SendRaw reads it from other threads.
struct CStationServerSim::Connection {
    int fd = -1;
    std::mutex sendLock;
    bool closed = false;
    std::atomic<bool> loggedIn{false};
};

CStationServerSim::CStationServerSim(std::string user, std::string password)
    : user_(std::move(user)), password_(std::move(password)) {}

CStationServerSim::~CStationServerSim() {
    Stop();
}

bool CStationServerSim::Start(uint16_t port) {
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        return false;
    }
    port_ = port;
    if (!StartListening()) {
        return false;
    }
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return true;
}

// Returns true at once while a listener is open. A later call after StopListening rebinds port_,
// which holds the port actually bound, so a server started on port 0 reopens on the same port.
bool CStationServerSim::StartListening() {
    std::lock_guard<std::mutex> lock(lock_);
    if (listenFd_ >= 0) {
        return true;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port_);
    socklen_t size = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(fd);
        return false;
    }
    port_ = ntohs(address.sin_port);
    listenFd_ = fd;
    uint64_t one64 = 1;
    (void)!::write(wakeFd_, &one64, sizeof(one64));  // the accept loop polls the new socket
    return true;
}

// Closing is left to the accept loop: accept4 on the shut-down listener fails with EINVAL, and
// that branch closes it and notifies. This call waits up to five seconds for that or for Stop.
void CStationServerSim::StopListening() {
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (listenFd_ >= 0) {
            // Shutting the listener down wakes the accept loop, which closes it.
            ::shutdown(listenFd_, SHUT_RDWR);
            uint64_t one = 1;
            (void)!::write(wakeFd_, &one, sizeof(one));
        }
    }
    std::unique_lock<std::mutex> lock(lock_);
    changed_.wait_for(lock, std::chrono::seconds(5), [this] { return listenFd_ < 0 || stopping_; });
}

// Reads listenFd_ under the lock each round and polls the listener only while it is open, so
// eventfd writes from StartListening, StopListening and Stop make the loop pick up the change.
void CStationServerSim::AcceptLoop() {
    for (;;) {
        int listenFd = -1;
        {
            std::lock_guard<std::mutex> lock(lock_);
            if (stopping_) {
                break;
            }
            listenFd = listenFd_;
        }
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {listenFd, POLLIN, 0}};
        if (::poll(fds, listenFd >= 0 ? 2 : 1, -1) < 0) {
            continue;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            uint64_t value = 0;
            (void)!::read(wakeFd_, &value, sizeof(value));
        }
        if (listenFd < 0 || fds[1].revents == 0) {
            continue;
        }
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINVAL) {  // shut down by StopListening
                std::lock_guard<std::mutex> lock(lock_);
                ::close(listenFd_);
                listenFd_ = -1;
                changed_.notify_all();
            }
            continue;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        auto connection = std::make_shared<Connection>();
        connection->fd = fd;
        std::lock_guard<std::mutex> lock(lock_);
        // Checking stopping_ under the same lock as the push guarantees that Stop's later swap of
        // serveThreads_ sees every thread started here.
        if (stopping_) {
            ::close(fd);
            break;
        }
        connections_.push_back(connection);
        serveThreads_.emplace_back([this, connection] { Serve(connection); });
    }
    std::lock_guard<std::mutex> lock(lock_);
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
    }
}

// Returns early when already stopping or never started. The accept thread is joined first so no
// serve thread can be added; connections are then shut down so blocked recv calls return, the
// serve threads are joined, and only then is the eventfd closed.
void CStationServerSim::Stop() {
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (stopping_ || wakeFd_ < 0) {
            return;
        }
        stopping_ = true;
        uint64_t one = 1;
        (void)!::write(wakeFd_, &one, sizeof(one));
    }
    changed_.notify_all();
    if (acceptThread_.joinable()) {
        acceptThread_.join();
    }
    DropConnections();
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(lock_);
        threads.swap(serveThreads_);
    }
    for (std::thread& t : threads) {
        t.join();
    }
    ::close(wakeFd_);
    wakeFd_ = -1;
}

// Uses shutdown rather than close so the fd stays owned by its serve thread, which closes it; the
// closed flag under sendLock keeps this away from an fd that thread already closed.
void CStationServerSim::DropConnections() {
    std::lock_guard<std::mutex> lock(lock_);
    for (auto& connection : connections_) {
        std::lock_guard<std::mutex> send(connection->sendLock);
        if (!connection->closed) {
            ::shutdown(connection->fd, SHUT_RDWR);
        }
    }
}

void CStationServerSim::Serve(const std::shared_ptr<Connection>& connection) {
    FrameReader reader;
    PacketJoiner joiner;
    uint8_t buffer[4096];
    bool open = true;
    while (open) {
        // recv returning 0 (peer closed, or DropConnections) or an error other than EINTR ends the
        // connection.
        ssize_t n = ::recv(connection->fd, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        reader.Feed(buffer, static_cast<size_t>(n));
        Frame frame;
        int got = 0;
        while (open && (got = reader.Next(frame)) == 1) {
            // Keep-alives bypass the joiner, so they can arrive between fragments without breaking
            // a packet, and they are counted even when the fault suppresses the reply.
            if (frame.type == kTypeKeepAlive) {
                Fault fault = Fault::None;
                {
                    std::lock_guard<std::mutex> lock(lock_);
                    ++keepAlives_;
                    fault = fault_;
                }
                changed_.notify_all();
                if (fault != Fault::IgnoreKeepAlives && fault != Fault::Silent) {
                    Frame answer;
                    answer.type = kTypeKeepAlive;
                    open = Write(*connection, EncodeFrame(answer));
                }
                continue;
            }
            Frame packet;
            if (joiner.Add(frame, packet)) {
                open = HandlePacket(*connection, packet);
            }
        }
        if (got < 0) {
            break;
        }
    }
    {
        // Marking closed under sendLock before close stops Write and DropConnections from touching
        // the fd afterwards.
        std::lock_guard<std::mutex> send(connection->sendLock);
        connection->closed = true;
        ::close(connection->fd);
    }
    std::lock_guard<std::mutex> lock(lock_);
    std::erase(connections_, connection);
}

Fault CStationServerSim::FaultFor(uint32_t code) const {
    std::lock_guard<std::mutex> lock(lock_);
    // A zero faultCode_ applies the fault to every request; otherwise only requests of that code
    // get it. The keep-alive path reads fault_ directly and ignores the code.
    return faultCode_ == 0 || faultCode_ == code ? fault_ : Fault::None;
}

bool CStationServerSim::HandlePacket(Connection& connection, const Frame& packet) {
    // Non-request packets and ones too short for a code are ignored and the connection stays open;
    // returning false makes Serve close it.
    if (packet.type != kTypeRequest || packet.data.size() < 4) {
        return true;
    }
    const uint32_t code = GetU32(packet.data.data());
    const Bytes request(packet.data.begin() + 4, packet.data.end());
    {
        std::lock_guard<std::mutex> lock(lock_);
        // The code is recorded before any fault applies, so requests that are then ignored or
        // dropped still show up in GetRequestCodes.
        requestCodes_.push_back(code);
    }
    changed_.notify_all();
    const Fault fault = FaultFor(code);
    if (fault == Fault::Silent) {
        return true;
    }
    if (fault == Fault::DropOnRequest) {
        return false;
    }
    bool failed = false;
    std::string error;
    Bytes body;
    if (code == kReqLogin) {
        std::string login;
        // With user a and password b, the client must send a\r\nb\r\n3\r\n262150 in windows-1251
        // as one counted string.
        const std::string expected = Utf8ToCp1251(user_) + "\r\n" + Utf8ToCp1251(password_) +
                                     "\r\n" + std::to_string(kLoginNumber) + "\r\n" +
                                     std::to_string(kClientVersion);
        if (ReadText(request, 0, login) && login == expected) {
            connection.loggedIn = true;
            std::lock_guard<std::mutex> lock(lock_);
            ++logins_;
            PutU32(body, data_.loginAnswerWord);
        } else {
            failed = true;
            error = kTextBadLogin;
        }
    } else if (!connection.loggedIn) {
        failed = true;
        error = kTextNoLogin;
    } else {
        body = AnswerBody(code, request, failed, error);
    }
    // The hold applies after the answer is built and before it is sent; stopping ends the wait and
    // closes the connection.
    if (!WaitWhileHeld(code)) {
        return false;
    }

    // Answer data is a zero word, then a status word (1 on failure), then either the error text as
    // a counted string or the body.
    Bytes data;
    PutU32(data, 0);
    PutU32(data, failed ? 1 : 0);
    if (failed) {
        PutText(data, Utf8ToCp1251(error));
    } else {
        PutBytes(data, body);
    }
    switch (fault) {
        case Fault::WrongType:
            return Write(connection, EncodePacket(kTypeRequest, data)[0]);
        case Fault::BadStructure: {
            // Data is at least eight bytes, so this keeps the zero word and half of the status
            // word, and the frame declares a total of 6.
            data.resize(6);
            return Write(connection, EncodePacket(kTypeAnswer, data)[0]);
        }
        // Sends fragments 0 and 2 of a declared three, each holding half the data, so index 1
        // never arrives.
        case Fault::SkipFragmentIndex: {
            Frame first;
            first.type = kTypeAnswer;
            first.total = static_cast<uint32_t>(data.size());
            first.count = 3;
            first.data.assign(data.begin(),
                              data.begin() + static_cast<std::ptrdiff_t>(data.size() / 2));
            Frame skipped = first;
            skipped.index = 2;
            skipped.data.assign(data.begin() + static_cast<std::ptrdiff_t>(data.size() / 2),
                                data.end());
            Bytes bytes = EncodeFrame(first);
            PutBytes(bytes, EncodeFrame(skipped));
            return Write(connection, bytes);
        }
        case Fault::DropMidAnswer: {
            Bytes frame = EncodePacket(kTypeAnswer, data)[0];
            // Half of the first frame goes out, then the connection is closed.
            frame.resize(frame.size() / 2);
            Write(connection, frame);
            return false;
        }
        case Fault::InflatedTotal: {
            // The answer's data as the first fragments of a packet that declares far more.
            Frame frame;
            frame.type = kTypeAnswer;
            {
                std::lock_guard<std::mutex> lock(lock_);
                frame.total = inflatedTotal_;
            }
            // With 100 bytes of data and inflatedTotal_ 20000, count is 3 but only frame 0 is
            // sent, so the client waits for fragments that never come.
            frame.count = static_cast<uint32_t>(frame.total / kFrameData + 1);
            Bytes bytes;
            for (size_t at = 0; at < data.size(); at += kFrameData, ++frame.index) {
                const size_t end = std::min(data.size(), at + kFrameData);
                frame.data.assign(data.begin() + static_cast<std::ptrdiff_t>(at),
                                  data.begin() + static_cast<std::ptrdiff_t>(end));
                PutBytes(bytes, EncodeFrame(frame));
            }
            return Write(connection, bytes);
        }
        default: {
            // All frames go out in one Write so that, under sendLock, a push from another thread
            // cannot land between them.
            Bytes bytes;
            for (const Bytes& frame : EncodePacket(kTypeAnswer, data)) {
                PutBytes(bytes, frame);
            }
            return Write(connection, bytes);
        }
    }
}

// Transparent requests are checked first; raw answers override every other code. The device
// pointer is copied under the lock so Transact runs without lock_ held, while all other answers
// are built with it held.
Bytes CStationServerSim::AnswerBody(uint32_t code, const Bytes& request, bool& failed,
                                    std::string& error) {
    if (code == kReqTransparent) {
        std::shared_ptr<IFakeDevice> device;
        {
            std::lock_guard<std::mutex> lock(lock_);
            device = device_;
        }
        Bytes answer;
        if (device == nullptr) {
            error = kTextNoDevice;
        }
        failed = device == nullptr || !device->Transact(request, answer, error);
        return answer;
    }
    std::lock_guard<std::mutex> lock(lock_);
    if (auto raw = data_.rawAnswers.find(code); raw != data_.rawAnswers.end()) {
        return raw->second;
    }
    // Per-object lists take the object ID from the request's first word, or 0 when the request is
    // shorter.
    const uint32_t objectId = request.size() >= 4 ? GetU32(request.data()) : 0;
    Bytes body;
    switch (code) {
        case kReqObjects:
            return Concat(data_.objects);
        case kReqPins:
            return Concat(data_.pins);
        case kReqDevices:
            PutU32(body, static_cast<uint32_t>(data_.devices.size()));
            PutBytes(body, Concat(data_.devices));
            return body;
        case kReqObjectGroups:
            return Concat(data_.objectGroups);
        case kReqSensors:
            return Concat(ListOf(data_.sensors, objectId));
        case kReqClients:
            return Concat(ListOf(data_.clients, objectId));
        case kReqObjectPins:
            return Concat(ListOf(data_.objectPins, objectId));
        case kReqSchedules:
            return Concat(ListOf(data_.schedules, objectId));
        case kReqImages: {
            std::string text;
            int32_t id = 0;
            const std::string prefix = "object_id=";
            // Accepts text beginning with object_id= and a decimal number. Characters after the
            // number are not checked, so object_id=12x gives 12, and a negative number is cast to
            // unsigned.
            if (!ReadText(request, 0, text) || text.rfind(prefix, 0) != 0 ||
                std::from_chars(text.data() + prefix.size(), text.data() + text.size(), id).ec !=
                    std::errc()) {
                failed = true;
                error = kTextUnknownRequest;
                return {};
            }
            return Concat(ListOf(data_.images, static_cast<uint32_t>(id)));
        }
        default:
            failed = true;
            error = kTextUnknownRequest;
            return {};
    }
}

// Blocks while the held code equals this request's code; ReleaseAnswers and Stop notify changed_,
// and an empty heldCode_ never matches. False means the server is stopping.
bool CStationServerSim::WaitWhileHeld(uint32_t code) {
    std::unique_lock<std::mutex> lock(lock_);
    changed_.wait(lock, [&] { return stopping_ || heldCode_ != code; });
    return !stopping_;
}

// Reads dribble_ under lock_ and releases it before taking sendLock, so a slow send never holds
// lock_.
bool CStationServerSim::Write(Connection& connection, const Bytes& bytes) {
    bool dribble = false;
    {
        std::lock_guard<std::mutex> lock(lock_);
        dribble = dribble_;
    }
    std::lock_guard<std::mutex> send(connection.sendLock);
    if (connection.closed) {
        return false;
    }
    // When dribbling, bytes go out in pieces of at most 700 with a 2 ms pause between them; a
    // short send continues from where it stopped.
    const size_t piece = dribble ? 700 : bytes.size();
    for (size_t offset = 0; offset < bytes.size();) {
        const size_t count = std::min(piece, bytes.size() - offset);
        ssize_t n = ::send(connection.fd, bytes.data() + offset, count, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        offset += static_cast<size_t>(n);
        if (dribble && offset < bytes.size()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return true;
}

size_t CStationServerSim::SendPush(uint32_t code, const Bytes& body) {
    return SendPushes(code, {body});
}

// Each body becomes a request-type packet with the code as its first word. All packets are joined
// and written in one Write per connection.
size_t CStationServerSim::SendPushes(uint32_t code, const std::vector<Bytes>& bodies) {
    Bytes bytes;
    for (const Bytes& body : bodies) {
        Bytes data;
        PutU32(data, code);
        PutBytes(data, body);
        for (const Bytes& frame : EncodePacket(kTypeRequest, data)) {
            PutBytes(bytes, frame);
        }
    }
    return SendRaw(bytes);
}

size_t CStationServerSim::SendRaw(const Bytes& bytes) {
    // Writes to a snapshot of connections_ so lock_ is not held during sends; only logged-in
    // connections count, and the result is how many took the whole buffer.
    std::vector<std::shared_ptr<Connection>> targets;
    {
        std::lock_guard<std::mutex> lock(lock_);
        targets = connections_;
    }
    size_t sent = 0;
    for (auto& connection : targets) {
        if (connection->loggedIn && Write(*connection, bytes)) {
            ++sent;
        }
    }
    return sent;
}

void CStationServerSim::SetDataSet(DataSet data) {
    std::lock_guard<std::mutex> lock(lock_);
    data_ = std::move(data);
}

void CStationServerSim::SetDevice(std::shared_ptr<IFakeDevice> device) {
    std::lock_guard<std::mutex> lock(lock_);
    device_ = std::move(device);
}

void CStationServerSim::SetFault(Fault fault, uint32_t requestCode) {
    std::lock_guard<std::mutex> lock(lock_);
    fault_ = fault;
    // A request code of 0 makes the fault apply to every request.
    faultCode_ = requestCode;
}

void CStationServerSim::HoldAnswers(uint32_t requestCode) {
    std::lock_guard<std::mutex> lock(lock_);
    heldCode_ = requestCode;
}

void CStationServerSim::ReleaseAnswers() {
    {
        std::lock_guard<std::mutex> lock(lock_);
        heldCode_.reset();
    }
    changed_.notify_all();
}

void CStationServerSim::SetDribble(bool dribble) {
    std::lock_guard<std::mutex> lock(lock_);
    dribble_ = dribble;
}

void CStationServerSim::SetInflatedTotal(uint32_t total) {
    std::lock_guard<std::mutex> lock(lock_);
    inflatedTotal_ = total;
}

std::vector<uint32_t> CStationServerSim::GetRequestCodes() const {
    std::lock_guard<std::mutex> lock(lock_);
    return requestCodes_;
}

size_t CStationServerSim::GetLoginCount() const {
    std::lock_guard<std::mutex> lock(lock_);
    return logins_;
}

size_t CStationServerSim::GetKeepAliveCount() const {
    std::lock_guard<std::mutex> lock(lock_);
    return keepAlives_;
}

size_t CStationServerSim::GetConnectionCount() const {
    std::lock_guard<std::mutex> lock(lock_);
    return connections_.size();
}

// Polls every 2 ms without holding lock_, so the condition may call the getters; it is tested
// before the deadline, so a zero limit still tests it once.
bool CStationServerSim::WaitUntil(const std::function<bool()>& condition,
                                  std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Echoes the request back as the answer and never fails.
bool CEchoDevice::Transact(std::span<const uint8_t> request, Bytes& answer, std::string&) {
    answer.assign(request.begin(), request.end());
    return true;
}

}  // namespace stationsim
