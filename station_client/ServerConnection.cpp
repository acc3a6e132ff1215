/*
 * Runs one TCP session to the station server. Connect resolves the host and connects, and one
 * receive thread (ReceiveLoop) polls the socket together with a wake descriptor, parses frames
 * into fragments, rebuilds packets, and routes them either to the single request slot or as pushes
 * to the sink. SendRequest lets one caller in at a time, sends the request in fragments and waits
 * on answerEvent_; CancelRequest, CloseConnection and the reader all meet it under requestLock_. A
 * generation number, raised on each connect, tags every connection so that a late close, push or
 * owed answer from an older socket is recognised and ignored. LoadAll drives the login request
 * sequence and fills the record caches.
 */
#include "ServerConnection.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>

#include "base/Cp1251.h"
#include "base/SystemErrors.h"

namespace rvc {

namespace {

constexpr const char* kTextNoSocket = "Невозможно создать сокет";
constexpr const char* kTextNoAddress = "Невозможно получить адрес сервера";
constexpr const char* kTextNoConnect = "Невозможно подсоединиться к серверу";
constexpr const char* kTextNotConnected = "Соединение не установлено";
constexpr const char* kTextNotSent = "SendRequest - Not send request packet";
constexpr const char* kTextTimeout = "SendRequest - Receive timeout";
constexpr const char* kTextStructError =
    "SendRequest - Receive packet isn't ANSWER-packet(struct error)";
constexpr const char* kTextUnknown = "<Unknown>";

// Waits for the descriptor's events up to the time; false on time-out or failure.
bool PollFor(int fd, short events, uint32_t timeoutMs) {
    pollfd p{fd, events, 0};
    // The deadline is fixed once, so a retry after EINTR polls only for the time still left rather
    // than the full time again; a remaining time of zero or less polls once without waiting.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        int n = ::poll(&p, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (n > 0) {
            return true;
        }
        // Zero ready descriptors means the time ran out; any error other than an interrupted call
        // also ends the wait as a failure.
        if (n == 0 || errno != EINTR) {
            return false;
        }
    }
}

// Reads four bytes from offset as a little-endian value, e.g. bytes 01 02 00 00 give 0x0201 = 513;
// each caller in this file first checks that offset + 4 fits within data.
uint32_t ReadU32At(const std::vector<uint8_t>& data, size_t offset) {
    return static_cast<uint32_t>(data[offset]) | static_cast<uint32_t>(data[offset + 1]) << 8 |
           static_cast<uint32_t>(data[offset + 2]) << 16 |
           static_cast<uint32_t>(data[offset + 3]) << 24;
}

// Writes the text as a 32-bit length prefix followed by its raw bytes, with no terminating zero.
void AppendString(CByteBuffer& body, const std::string& text) {
    body.AppendU32(static_cast<uint32_t>(text.size()));
    body.AppendBytes(text.data(), text.size());
}

}  // namespace

// explicit_bzero is used because a plain memset just before clear could be dropped as a dead
// store; an empty string has nothing to wipe and is only cleared.
void SecureClear(std::string& secret) {
    if (!secret.empty()) {
        ::explicit_bzero(secret.data(), secret.size());
    }
    secret.clear();
}

// The codec gets the largest frame size and the option's largest packet. The receive thread starts
// in the body, after every member it reads is built, and waits in ReceiveLoop until a connection
// exists.
CServerConnection::CServerConnection(IPushSink& sink, const CSessionOptions& options, CLogFile& log)
    : sink_(sink),
      options_(options),
      log_(log),
      codec_(CServerFrameCodec::kLargestFrame, options.largestPacket) {
    receiver_.Start();
}

// Stop joins the receive thread before any member is destroyed, since that thread calls back into
// this object.
CServerConnection::~CServerConnection() {
    Stop();
}

// The thread's whole life is ReceiveLoop, which returns only once stopping_ is set.
unsigned CServerConnection::CReceiveThread::Run() {
    owner_.ReceiveLoop();
    return 0;
}

// Takes effect at the next Connect, which resolves host_ afresh each time.
void CServerConnection::SetAddress(std::string host, uint16_t port) {
    host_ = std::move(host);
    port_ = port;
}

bool CServerConnection::IsSocketOpen() const {
    std::lock_guard<std::mutex> lock(stateLock_);
    return fd_ >= 0 && connected_;  // a socket being closed counts as closed
}

std::string CServerConnection::GetLastError() const {
    std::lock_guard<std::mutex> lock(errorLock_);
    return lastError_;
}

void CServerConnection::SetLastError(std::string text) {
    std::lock_guard<std::mutex> lock(errorLock_);
    lastError_ = std::move(text);
}

// Creates a socket for one resolved address and connects it. On success fd holds a blocking socket
// with a send time-out and Nagle switched off; otherwise fd ends as -1.
CServerConnection::ConnectResult CServerConnection::ConnectTo(const addrinfo& address, int& fd) {
    // SOCK_CLOEXEC keeps the descriptor from passing into a child process started with exec.
    fd = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0) {
        SetLastError(kTextNoSocket);
        return ConnectResult::kNoSocket;
    }
    // Connect without blocking, then wait up to the connect time-out.
    int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    bool connected = ::connect(fd, address.ai_addr, address.ai_addrlen) == 0;
    // EINPROGRESS is the normal result of a non-blocking connect. Becoming writable within the
    // time-out only means the attempt finished; SO_ERROR tells whether it succeeded.
    if (!connected && errno == EINPROGRESS && PollFor(fd, POLLOUT, options_.connectTimeoutMs)) {
        int error = 0;
        socklen_t size = sizeof(error);
        connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    if (!connected) {
        ::close(fd);
        fd = -1;
        SetLastError(kTextNoConnect);
        return ConnectResult::kRefused;
    }
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // After the switch back to blocking mode, the millisecond send time-out is split into seconds
    // and microseconds, e.g. 2500 ms gives 2 s and 500000 us.
    timeval sendTimeout{static_cast<time_t>(options_.sendTimeoutMs / 1000),
                        static_cast<suseconds_t>(options_.sendTimeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof(sendTimeout));
    // TCP_NODELAY sends each small frame at once instead of holding it back to join later data,
    // which keeps request and keep-alive round trips short.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    return ConnectResult::kConnected;
}

bool CServerConnection::Connect() {
    // Close first drops any earlier connection, so the reader never holds two sockets at once.
    Close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_NUMERICSERV: the service is the port number as text, so no service-name lookup happens.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port_);
    if (::getaddrinfo(host_.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
        SetLastError(kTextNoAddress);
        return false;
    }
    int fd = -1;
    // Each address in turn; no socket at all ends the attempt.
    for (const addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
        // kRefused moves on to the next address with fd still -1; kConnected ends the loop through
        // its fd < 0 condition.
        if (ConnectTo(*a, fd) == ConnectResult::kNoSocket) {
            break;
        }
    }
    ::freeaddrinfo(found);
    // Every address failed; ConnectTo has already set the matching last error.
    if (fd < 0) {
        return false;
    }
    // Reset before the socket is published, so a Set left over from the last close does not count
    // as a keep-alive reply on this connection.
    keepAliveEvent_.Reset();
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        fd_ = fd;
        connected_ = true;
        // ReceiveLoop compares this number to know it must empty its buffer. CloseConnection and
        // DeliverPacket compare it to ignore an older connection. notify_all below wakes the
        // reader waiting for connected_.
        ++generation_;
    }
    stateChanged_.notify_all();
    return true;
}

uint64_t CServerConnection::GetGeneration() const {
    std::lock_guard<std::mutex> lock(stateLock_);
    return generation_;
}

void CServerConnection::Close() {
    CloseConnection(nullptr);
}

// Tears the connection down in three stages. It shuts the socket down under stateLock_, fails any
// request or keep-alive waiter under requestLock_, then closes the descriptor once the reader has
// left poll. A null generation is an explicit close; a given one closes only that connection.
void CServerConnection::CloseConnection(const uint64_t* generation) {
    bool dropped = false;
    uint64_t closed = 0;
    {
        // Shutting down first wakes a send or receive blocked on the socket.
        std::lock_guard<std::mutex> lock(stateLock_);
        if (generation != nullptr && *generation != generation_) {
            return;  // that connection is gone already; a newer one stays
        }
        if (fd_ >= 0) {
            ::shutdown(fd_, SHUT_RDWR);
        }
        // Only a close with a generation, of a connection still marked connected, reports a drop.
        // So Close, and a second drop of the same connection, never call the sink.
        dropped = generation != nullptr && connected_;
        closed = generation_;
        connected_ = false;
    }
    {
        std::lock_guard<std::mutex> lock(requestLock_);
        // pending_ or owed_ turning false satisfies the predicate in WaitForOwedAnswer, so a
        // request waiting for an owed answer stops as well.
        pending_ = false;
        owed_ = false;       // no answer comes on a closed connection
        answerEvent_.Set();  // a waiting request fails at once
    }
    requestChanged_.notify_all();
    keepAliveEvent_.Set();  // and so does a waiting keep-alive, as the socket is gone
    {
        // sendLock_ is taken first so no frame is mid-send when the descriptor is closed.
        // SendPacket also takes sendLock_ before SendAll takes stateLock_, so the lock order is
        // the same on both paths.
        std::lock_guard<std::mutex> sendLock(sendLock_);
        std::unique_lock<std::mutex> lock(stateLock_);
        // The generation is checked again because a Connect on another thread may have made a new
        // socket between the stages; that newer descriptor is left open.
        if (fd_ >= 0 && (generation == nullptr || *generation == generation_)) {
            // The reader may be blocked in poll on this descriptor. wake_ pulls it out, and it
            // clears readerBusy_ and notifies stateChanged_ before this loop checks again. This
            // way the number is never closed, and possibly reused, under a poll still running on
            // it.
            while (readerBusy_) {
                wake_.Set();
                stateChanged_.wait(lock);
            }
            ::close(fd_);
            fd_ = -1;
        }
    }
    if (dropped) {
        // Called only after every lock has been released, as IPushSink requires.
        sink_.ConnectionDropped(closed);
    }
}

// Checks first that the connection is still the one the reader saw, so a connection replaced or
// closed meanwhile is neither logged nor closed; CloseConnection checks again under its own locks.
void CServerConnection::DropConnection(uint64_t generation, const std::string& reason) {
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        if (generation != generation_ || !connected_) {
            return;  // closed meanwhile for another reason
        }
    }
    log_.Write(reason);
    CloseConnection(&generation);
}

void CServerConnection::Stop() {
    // The order matters. Close first releases the socket and any waiter; then stopping_ and the
    // wake make the reader return from its wait or poll; then Wait joins it.
    Close();
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        stopping_ = true;
    }
    stateChanged_.notify_all();
    wake_.Set();
    receiver_.Wait();
}

// Each round waits for a connected socket, polls it together with wake_, and receives after the
// held bytes. It then parses the whole frames and keeps the remainder for the next round.
void CServerConnection::ReceiveLoop() {
    std::vector<uint8_t> buffer(kReceiveBufferSize);
    // held counts the bytes at the front of buffer that are not yet parsed; it carries a partial
    // frame from one receive to the next.
    size_t held = 0;
    // Starts at 0, while the first connect raises generation_ to 1, so the first connection always
    // starts with an empty buffer.
    uint64_t generation = 0;
    for (;;) {
        int fd = -1;
        {
            std::unique_lock<std::mutex> lock(stateLock_);
            stateChanged_.wait(lock, [this] { return stopping_ || (connected_ && fd_ >= 0); });
            if (stopping_) {
                return;
            }
            fd = fd_;
            if (generation != generation_) {
                // A new connection starts with an empty buffer and no partial packet.
                generation = generation_;
                held = 0;
                reassembly_.Clear();
            }
            // Until readerBusy_ is cleared, CloseConnection does not close fd, so poll and recv
            // never act on a closed or reused descriptor.
            readerBusy_ = true;
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake_.GetFd(), POLLIN, 0}};
        // There is no time-out. Only activity on the socket or on wake_ ends the wait, and the
        // shutdown in CloseConnection makes the socket report an event.
        const int ready = ::poll(fds, 2, -1);
        // A wake wins: the socket is not read even when it is ready as well, and the loop goes
        // back to checking the state.
        const bool woken = ready > 0 && (fds[1].revents & POLLIN) != 0;
        ssize_t received = 0;
        // Any event on the socket, including POLLHUP or POLLERR, leads to a recv, whose 0 or error
        // result then drops the connection.
        bool readable = ready > 0 && !woken && fds[0].revents != 0;
        if (readable) {
            do {
                // Reads only into the free space after the held bytes. ParseFrames fails once held
                // reaches the buffer size, and a new generation resets held, so this space is
                // never zero.
                received = ::recv(fd, buffer.data() + held, buffer.size() - held, 0);
            } while (received < 0 && errno == EINTR);
        }
        {
            std::lock_guard<std::mutex> lock(stateLock_);
            readerBusy_ = false;
            if (woken) {
                // Consumed only when it was seen, and under the same lock CloseConnection sets it
                // under, so a wake and its reset never interleave.
                wake_.Reset();
            }
        }
        // Lets a CloseConnection waiting on readerBusy_ go on and close the socket.
        stateChanged_.notify_all();
        if (!readable) {
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(stateLock_);
            if (generation != generation_ || !connected_) {
                continue;  // closed while receiving: the bytes are dropped
            }
        }
        // A zero-byte read is an orderly close by the server.
        if (received == 0) {
            DropConnection(generation, "The server closed the connection");
            continue;
        }
        if (received < 0) {
            DropConnection(generation, "Receiving from the server failed (" +
                                           SystemErrorLogText(errno) +
                                           "): the connection is closed");
            continue;
        }
        held += static_cast<size_t>(received);
        std::string fault;
        bool parsed = false;
        try {
            // On success, the bytes of a partial frame stay at the front of buffer, with held set
            // to their count.
            parsed = ParseFrames(buffer, held, generation, fault);
        } catch (const std::bad_alloc&) {
            // The packet being put together is lost, and with it the thread of the stream: the
            // connection is closed as on a frame that cannot be parsed. A waiting request fails
            // at once, and the session connects again.
            SockTools::Win32::CThread::LogFault("Server connection",
                                                "out of memory, the connection is closed");
            fault = "Out of memory for a server packet: the connection is closed";
        }
        // fault holds either the reason from ParseFrames or the out-of-memory text, and
        // DropConnection writes it to the log.
        if (!parsed) {
            DropConnection(generation, fault);
        }
    }
}

// Takes frames off the front until the codec needs more data, hands on each fragment, then moves
// the unparsed tail to the front. E.g. held 100 holding frames of 40 and 30 moves the last 30
// bytes to offset 0 and sets held to 30.
bool CServerConnection::ParseFrames(std::vector<uint8_t>& buffer, size_t& held, uint64_t generation,
                                    std::string& fault) {
    size_t offset = 0;
    for (;;) {
        CServerPacket fragment;
        std::string broken;
        // The codec returns the frame length it consumed, 0 when the bytes do not yet hold a whole
        // frame, or one of its two error codes; on kPacketTooLarge it still fills fragment.total.
        const int length = codec_.ParseServerFrame(
            std::span<const uint8_t>(buffer.data() + offset, held - offset), fragment, &broken);
        if (length == CServerFrameCodec::kPacketTooLarge) {
            // No server sends so much: the stream is taken for a faulty one before anything of
            // the packet is kept.
            fault = "A server packet declares " + std::to_string(fragment.total) +
                    " bytes, more than the " + std::to_string(codec_.GetLargestPacket()) +
                    " a packet may hold: the connection is closed";
            return false;
        }
        if (length == CServerFrameCodec::kBadFrame) {
            fault = "A server frame cannot be read (" + broken + "): the connection is closed";
            return false;
        }
        // Not a whole frame yet: the partial frame waits for the next receive.
        if (length == 0) {
            break;
        }
        offset += static_cast<size_t>(length);
        HandleFragment(fragment, generation);
    }
    if (offset != 0) {
        std::memmove(buffer.data(), buffer.data() + offset, held - offset);
        held -= offset;
    }
    // A full buffer that still holds no whole frame can never complete, since recv would have no
    // space left to read into.
    if (held == buffer.size()) {
        fault = "The receive buffer is full without a whole frame: the connection is closed";
        return false;
    }
    return true;
}

void CServerConnection::HandleFragment(const CServerPacket& fragment, uint64_t generation) {
    // Keep-alive frames bypass reassembly and only wake SendKeepAlive; every other frame joins the
    // packet being built in reassembly_.
    if (fragment.type == kPacketKeepAlive) {
        keepAliveEvent_.Set();
        return;
    }
    if (!reassembly_.AppendFragment(fragment)) {
        // Not the next fragment: the partial packet is dropped, and this fragment starts a new
        // one when it is the first of its packet.
        reassembly_.Clear();
        reassembly_.AppendFragment(fragment);
    }
    // Goes on only once the fragment with the last index, count - 1, has arrived; e.g. with count
    // 3, only after index 2.
    if (reassembly_.IsEmpty() || reassembly_.lastIndex + 1 != reassembly_.count) {
        return;
    }
    if (reassembly_.IsComplete()) {
        DeliverPacket(reassembly_, generation);
    }
    reassembly_.Clear();  // delivered, or every fragment came but the data is not whole
}

void CServerConnection::DeliverPacket(CServerPacket& packet, uint64_t generation) {
    // An answer goes first to a cancelled request that still owes one on this connection, then to
    // a pending request, and is otherwise dropped. A request packet with at least a four-byte code
    // is a push. Every other packet is dropped.
    if (packet.type == kPacketAnswer) {
        bool owedCame = false;
        {
            std::lock_guard<std::mutex> lock(requestLock_);
            if (owed_ && owedConnection_ == generation) {
                // The answer of a cancelled request: the server answers in order, so it comes
                // before the answer of any request sent after it.
                owed_ = false;
                owedCame = true;
            } else if (pending_ && !answered_) {
                answer_ = std::move(packet);
                answered_ = true;
                answerEvent_.Set();
            }
        }
        if (owedCame) {
            // Wakes a request blocked in WaitForOwedAnswer, after requestLock_ is released.
            requestChanged_.notify_all();
        }
        return;  // an answer without a waiting request is dropped
    }
    if (packet.type == kPacketRequest && packet.data.size() >= 4) {
        sink_.StorePush(generation, ReadU32At(packet.data, 0),
                        std::span<const uint8_t>(packet.data).subspan(4));
    }
}

// Reads the descriptor under stateLock_ but sends without it; the caller's sendLock_ keeps
// CloseConnection from closing the descriptor during the send.
bool CServerConnection::SendAll(const uint8_t* bytes, size_t length) {
    int fd = -1;
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        fd = connected_ ? fd_ : -1;
    }
    if (fd < 0) {
        SetLastError(kTextNotConnected);
        return false;
    }
    while (length != 0) {
        // The socket's send time-out bounds each call.
        ssize_t sent = ::send(fd, bytes, length, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        // Zero bytes or an error, including EAGAIN when the send time-out runs out, ends the send
        // as failed.
        if (sent <= 0) {
            return false;
        }
        bytes += sent;
        length -= static_cast<size_t>(sent);
    }
    return true;
}

// Splits the packet into the codec's number of fragments and sends them frame by frame from one
// buffer of the largest frame size.
bool CServerConnection::SendPacket(uint32_t type, std::span<const uint8_t> data) {
    CServerPacket packet(type, data);
    const uint32_t count = codec_.GetFragmentCount(packet.data.size());
    std::vector<uint8_t> frame(codec_.GetLargestFrame());
    for (uint32_t index = 0; index < count; ++index) {
        size_t length = 0;
        if (!codec_.BuildServerFrame(packet, index, frame, length)) {
            return false;
        }
        // sendLock_ is taken per frame, so each frame goes out whole. CloseConnection may close
        // the socket between frames, and the next SendAll then fails.
        std::lock_guard<std::mutex> lock(sendLock_);
        if (!SendAll(frame.data(), length)) {
            return false;
        }
    }
    return true;
}

// Takes requestSerial_, builds the code plus body, opens the request slot, and waits out any
// answer a cancelled request owes. It then sends, waits for answerEvent_, closes the slot and
// reads the answer.
bool CServerConnection::SendRequest(uint32_t code, const CByteBuffer* body, CByteBuffer* answer,
                                    uint32_t timeoutMs) {
    std::lock_guard<std::mutex> serial(requestSerial_);
    CByteBuffer data;
    data.AppendU32(code);
    if (body != nullptr) {
        data.AppendBytes(body->GetData(), body->GetLength());
    }
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        // Read before sending, so an owed answer or a close is tied to the connection this request
        // goes out on.
        generation = generation_;
    }
    {
        std::lock_guard<std::mutex> lock(requestLock_);
        if (cancelBeforeStart_ == code) {
            // Cancelled before it started: it fails as its time running out would, unsent.
            cancelBeforeStart_.reset();
            SetLastError(kTextTimeout);
            return false;
        }
        // answerEvent_ is reset inside requestLock_, so a Set from the previous request or close
        // cannot end this wait.
        pending_ = true;
        pendingCode_ = code;
        answered_ = false;
        cancelled_ = false;
        answer_.Clear();
        answerEvent_.Reset();
    }
    const auto started = std::chrono::steady_clock::now();
    // May wait up to the cancelled request's deadline. Meanwhile this request counts as pending,
    // so CancelRequest or a close can end the wait.
    const OwedAnswer owed = WaitForOwedAnswer(generation);
    // Sent only when nothing is owed any more; kCancelled and kOverdue skip the send.
    const bool sent = owed == OwedAnswer::kNone && SendPacket(kPacketRequest, data.Bytes());
    // An answer, a cancel or a close all set answerEvent_, so signalled alone does not say which;
    // the flags read under the lock below do.
    const bool signalled = sent && answerEvent_.Wait(timeoutMs);
    // The login body holds the password, so this copy is wiped once the send is done.
    if (code == kRequestLogin && data.GetLength() != 0) {
        ::explicit_bzero(const_cast<uint8_t*>(data.GetData()), data.GetLength());
    }
    bool timedOut = false;
    bool cancelled = owed == OwedAnswer::kCancelled;
    CServerPacket received;
    {
        std::lock_guard<std::mutex> lock(requestLock_);
        if (sent && cancelled_ && !answered_) {
            // The connection stays; the answer still to come on it is not this request's.
            cancelled = true;
            owed_ = true;
            owedConnection_ = generation;
            // The owed answer is awaited only until the cancelled request's own deadline, e.g. its
            // start plus a 5000 ms time-out, however long it has already waited.
            owedUntil_ = started + std::chrono::milliseconds(timeoutMs);
        } else if (sent && !signalled && !answered_) {
            timedOut = true;
        }
        pending_ = false;
        // The answer is moved out under the lock, so the reader cannot write the slot while it is
        // read.
        received = std::move(answer_);
        answer_.Clear();
    }
    if (timedOut || owed == OwedAnswer::kOverdue) {
        // The answer may still come; dropping the connection keeps it from being taken for the
        // answer of a later request. The worker connects again.
        CloseConnection(&generation);
    }
    if (timedOut || cancelled || owed == OwedAnswer::kOverdue) {
        SetLastError(kTextTimeout);
        return false;
    }
    if (!sent) {
        SetLastError(kTextNotSent);
        return false;
    }
    if (received.type != kPacketAnswer) {
        SetLastError("SendRequest - Receive packet isn't ANSWER-packet(type error: " +
                     std::to_string(received.type) + ")");
        return false;
    }
    // A good answer holds two leading 32-bit words; the second, at offset 4, is nonzero on
    // failure.
    if (received.data.size() < 8) {
        SetLastError(kTextStructError);
        return false;
    }
    if (ReadU32At(received.data, 4) != 0) {
        std::string text;
        // The error text is a 32-bit length at offset 8 followed by that many bytes. A length past
        // the end leaves the text empty, which gives kTextUnknown; e.g. 20 bytes of data allow a
        // length of at most 8.
        if (received.data.size() >= 12) {
            const size_t count = ReadU32At(received.data, 8);
            if (count <= received.data.size() - 12) {
                text.assign(reinterpret_cast<const char*>(received.data.data() + 12), count);
            }
        }
        // The server's text is converted from CP1251 to UTF-8 for GetLastError.
        SetLastError(text.empty() ? std::string(kTextUnknown) : Cp1251ToUtf8(text));
        return false;
    }
    // The caller gets the bytes after the two leading words.
    if (answer != nullptr) {
        *answer = CByteBuffer::Copy(received.data.data() + 8, received.data.size() - 8);
    }
    return true;
}

CServerConnection::OwedAnswer CServerConnection::WaitForOwedAnswer(uint64_t generation) {
    // On a closed connection nothing is owed, and the send fails.
    if (!IsSocketOpen()) {
        return OwedAnswer::kNone;
    }
    std::unique_lock<std::mutex> lock(requestLock_);
    if (!owed_ || owedConnection_ != generation) {
        return OwedAnswer::kNone;
    }
    // Ends when the owed answer came (owed_ false), when a close ended the slot (pending_ false)
    // or when this request is cancelled. Otherwise it returns false at owedUntil_; a deadline
    // already past returns at once unless the predicate holds.
    const bool settled = requestChanged_.wait_until(
        lock, owedUntil_, [this] { return !owed_ || !pending_ || cancelled_; });
    if (cancelled_) {
        return OwedAnswer::kCancelled;
    }
    return settled ? OwedAnswer::kNone : OwedAnswer::kOverdue;
}

// A pending request of that code is ended through answerEvent_ unless its answer has already come.
// In every other case the code is kept for the next request, replacing any earlier such code.
void CServerConnection::CancelRequest(uint32_t code) {
    {
        std::lock_guard<std::mutex> lock(requestLock_);
        if (pending_ && pendingCode_ == code) {
            if (!answered_) {
                cancelled_ = true;
                answerEvent_.Set();
            }
        } else {
            cancelBeforeStart_ = code;
        }
    }
    // Notified in every case, so WaitForOwedAnswer checks cancelled_ again.
    requestChanged_.notify_all();
}

void CServerConnection::ForgetCancel(uint32_t code) {
    std::lock_guard<std::mutex> lock(requestLock_);
    if (cancelBeforeStart_ == code) {
        cancelBeforeStart_.reset();
    }
}

// While a request is pending, its answer already shows the link works, so no keep-alive is sent. A
// close also sets keepAliveEvent_; the final IsSocketOpen tells a reply apart from a close.
bool CServerConnection::SendKeepAlive(uint32_t timeoutMs) {
    if (!IsSocketOpen()) {
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(requestLock_);
        if (pending_) {
            return true;
        }
    }
    // Reset before sending, so only a keep-alive arriving after this send, or a close, sets it.
    keepAliveEvent_.Reset();
    if (!SendPacket(kPacketKeepAlive, {})) {
        return false;
    }
    return keepAliveEvent_.Wait(timeoutMs) && IsSocketOpen();
}

bool CServerConnection::LoadAll(int loginNumber, const std::string& user,
                                const std::string& password, bool keepUntilWhole) {
    const uint32_t timeout = options_.requestTimeoutMs;
    // An open empties the caches and fills each as its answer comes, so a failure leaves them as
    // far as they got; a reconnection keeps the caches it had until the whole sequence succeeded.
    if (!keepUntilWhole) {
        objects.Clear();
        pins.Clear();
        devices.Clear();
        objectGroups.Clear();
    }
    // Stores a fresh list at once only when not keeping until whole; otherwise the lists wait
    // until every request has succeeded.
    auto fill = [keepUntilWhole](auto& cache, auto& fresh) {
        if (!keepUntilWhole) {
            cache.Assign(std::move(fresh));
        }
    };
    // User, password, login number and client version joined by CR LF; this text is wiped as soon
    // as it has been copied into the body.
    std::string login = user + "\r\n" + password + "\r\n" + std::to_string(loginNumber) + "\r\n" +
                        std::to_string(kClientVersion);
    CByteBuffer body;
    AppendString(body, login);
    SecureClear(login);
    CByteBuffer answer;
    // SendRequest wipes its own copy of the body and this body is wiped after it returns, so no
    // buffer here keeps the password.
    const bool loggedIn = SendRequest(kRequestLogin, &body, &answer, timeout);
    ::explicit_bzero(const_cast<uint8_t*>(body.GetData()), body.GetLength());
    if (!loggedIn) {
        return false;
    }
    uint32_t word = 0;
    // The first word of the login answer body is stored when present; an answer too short for it
    // leaves the earlier value.
    if (answer.ReadU32(word)) {
        loginAnswerWord_ = word;
    }

    if (!SendRequest(kRequestObjects, nullptr, &answer, timeout)) {
        return false;
    }
    auto newObjects = LoadRecords<CRV_ObjectData>(answer);
    fill(objects, newObjects);
    if (!SendRequest(kRequestPins, nullptr, &answer, timeout)) {
        return false;
    }
    auto newPins = LoadRecords<CRV_PinData>(answer);
    fill(pins, newPins);
    if (!SendRequest(kRequestDevices, nullptr, &answer, timeout)) {
        return false;
    }
    uint32_t deviceCount = 0;
    // Only the device answer starts with a record count, which LoadRecords is given; a missing
    // count fails as a structure error.
    if (!answer.ReadU32(deviceCount)) {
        SetLastError(kTextStructError);
        return false;
    }
    auto newDevices = LoadRecords<CRV_DeviceData>(answer, deviceCount);
    fill(devices, newDevices);
    if (!SendRequest(kRequestObjectGroups, nullptr, &answer, timeout)) {
        return false;
    }
    auto newGroups = LoadRecords<CRV_ObjectGroupData>(answer);
    fill(objectGroups, newGroups);

    // Reached only after all four requests succeeded, so the caches are replaced together.
    if (keepUntilWhole) {
        objects.Assign(std::move(newObjects));
        pins.Assign(std::move(newPins));
        devices.Assign(std::move(newDevices));
        objectGroups.Assign(std::move(newGroups));
    }
    // A connection closed meanwhile fails the sequence.
    return IsSocketOpen();
}

// Updates the first object whose ID matches the event. State and change mask are always set, the
// capture time only when the condition below holds, and the key only for a non-negative key
// number. Returns the result of UpdateFirst.
bool CServerConnection::SetObjectStaticState(const CRV_EventData& event) {
    return objects.UpdateFirst([&](const CRV_ObjectData& o) { return o.ID == event.ObjectID; },
                               [&](CRV_ObjectData& o) {
                                   o.State = event.ObjectState;
                                   o.StateMask = event.ObjectStateChange;
                                   // DeviceNumber is tested as a signed value, so values of
                                   // 0x80000000 and above fail this test.
                                   if (static_cast<int32_t>(event.DeviceNumber) >= 0 &&
                                       event.Type == 3 &&
                                       (event.SubType == 13 || event.SubType == 14) &&
                                       (event.ObjectStateChange & 0x10000u) != 0) {
                                       o.CaptureDateTime = event.DateTime;
                                   }
                                   if (event.KeyNumber >= 0) {
                                       o.Key = static_cast<uint32_t>(event.KeyNumber);
                                   }
                               });
}

bool CServerConnection::SetPinState(uint32_t objectId, int16_t pinNumber, int16_t subType) {
    // The sub type picks which pin flag to match: 0 to 2 use flag value 1, and any other value
    // uses 2; e.g. sub type 5 matches pins with flag value 2.
    const uint32_t mask = (subType >= 0 && subType <= 2) ? 1u : 2u;
    // Sign-extended, so pin number -1 becomes 0xFFFFFFFF and matches only that index.
    const uint32_t index = static_cast<uint32_t>(static_cast<int32_t>(pinNumber));
    return pins.UpdateFirst(
        [&](const CRV_PinData& p) {
            return p.ObjectID == objectId && p.Index == index && (p.Flags & mask) != 0;
        },
        [&](CRV_PinData& p) {
            // Works on the two low bits of State. Sub types 0 and 4 set bit 0 and clear bit 1, 1
            // and 5 clear both, and 2 and 6 set bit 1; any other sub type leaves the state as it
            // was.
            switch (subType) {
                case 0:
                case 4:
                    p.State = (p.State | 1u) & ~2u;
                    break;
                case 1:
                case 5:
                    p.State &= ~3u;
                    break;
                case 2:
                case 6:
                    p.State |= 2u;
                    break;
                default:
                    break;
            }
        });
}

}  // namespace rvc
