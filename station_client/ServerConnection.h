#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct addrinfo;

#include "RecordCache.h"
#include "Records.h"
#include "ServerFrameCodec.h"
#include "ServerPacket.h"
#include "SessionOptions.h"
#include "base/ByteBuffer.h"
#include "base/Event.h"
#include "base/LogFile.h"
#include "base/Thread.h"

namespace rvc {

// Request codes of the station server.
enum RequestCode : uint32_t {
    kRequestLogin = 1,
    kRequestObjects = 100,
    kRequestSensors = 105,
    kRequestClients = 109,
    kRequestPins = 113,
    kRequestObjectPins = 114,
    kRequestDevices = 119,
    kRequestObjectGroups = 123,
    kRequestTransparent = 135,
    kRequestImages = 155,
    kRequestSchedules = 161,
};

// The client version sent with the login: 4.6 as major * 65536 + minor.
inline constexpr uint32_t kClientVersion = 0x00040006;

// Where the receive thread hands the server's pushes, and whom the connection tells that it
// dropped.
class IPushSink {
public:
    virtual ~IPushSink() = default;
    // Called on the receive thread with the connection the push came on (see GetGeneration), the
    // push code and its body (the rest after the code).
    virtual void StorePush(uint64_t connection, uint32_t code, std::span<const uint8_t> body) = 0;
    // The connection closed without being asked to: the server closed it, a receive failed, the
    // stream could not be read or a request went unanswered; `connection` is its number (see
    // GetGeneration). Called on the thread that found it, with no lock of the connection held;
    // never for Close.
    virtual void ConnectionDropped(uint64_t /*connection*/) {}
};

// The TCP connection of one session to the station server: the socket, its receive thread, the
// one request slot, keep-alives, the login sequence and the record caches it fills.
class CServerConnection {
public:
    // `log` takes the reasons for which the connection drops the server.
    CServerConnection(IPushSink& sink, const CSessionOptions& options, CLogFile& log);
    CServerConnection(const CServerConnection&) = delete;
    CServerConnection& operator=(const CServerConnection&) = delete;
    ~CServerConnection();

    void SetAddress(std::string host, uint16_t port);
    // Closes any socket, resolves the host and connects with a time-out; the receive thread
    // starts reading once connected. False with the last error set.
    bool Connect();
    // Shuts the socket down and closes it; a request waiting for its answer fails at once.
    void Close();
    // Closes the connection and ends the receive thread.
    void Stop();
    // Whether a socket is open: from the TCP connect on, before any login.
    bool IsSocketOpen() const;
    // Tells the connections apart: each connect makes a higher number, and a push is handed on
    // with the number of the connection it came on.
    uint64_t GetGeneration() const;

    // Sends one request and waits for its answer. Requests are serialised; a request that times
    // out closes the connection, so a late answer is never taken for a later request's. A
    // cancelled request keeps the connection: the answer it still owes is dropped when it comes,
    // and the next request waits for it before it is sent, up to the cancelled request's own time
    // (then the connection is closed as on a time-out). On success the answer body replaces the
    // contents of `answer` (when given), rewound.
    bool SendRequest(uint32_t code, const CByteBuffer* body, CByteBuffer* answer,
                     uint32_t timeoutMs);
    // Ends a request of that code that waits for its answer (or for the answer an earlier
    // cancelled request owes) with the time-out's text, the connection kept. When none waits,
    // the next request of that code fails so at once, unsent, unless ForgetCancel comes first.
    // Any thread.
    void CancelRequest(uint32_t code);
    // Forgets a cancel that no request of that code has taken yet.
    void ForgetCancel(uint32_t code);
    // Sends a keep-alive and waits for the server's; true without sending while a request is
    // pending, false without a socket or when the connection closes meanwhile.
    bool SendKeepAlive(uint32_t timeoutMs);
    // The login sequence: login, objects, pins, devices, object groups. With `keepUntilWhole`
    // (a reconnection) the records are loaded into fresh lists that replace the caches only when
    // every request succeeded; otherwise the caches are emptied first and each is filled as its
    // answer comes.
    bool LoadAll(int loginNumber, const std::string& user, const std::string& password,
                 bool keepUntilWhole);

    // Last error text (UTF-8).
    std::string GetLastError() const;
    void SetLastError(std::string text);
    uint32_t GetLoginAnswerWord() const { return loginAnswerWord_; }

    // Event updates of the caches (each under its cache's lock).
    bool SetObjectStaticState(const CRV_EventData& event);
    bool SetPinState(uint32_t objectId, int16_t pinNumber, int16_t subType);

    TRecordCache<CRV_ObjectData> objects{[](const CRV_ObjectData& r) { return r.ID; }};
    TRecordCache<CRV_PinData> pins{[](const CRV_PinData& r) { return r.ID; }};
    TRecordCache<CRV_DeviceData> devices{[](const CRV_DeviceData& r) { return r.ID; }};
    TRecordCache<CRV_ObjectGroupData> objectGroups{
        [](const CRV_ObjectGroupData& r) { return r.ID; }};
    TRecordCache<CRV_PlainData> plain{[](const CRV_PlainData& r) { return r.RecordKey; }};

    static constexpr size_t kReceiveBufferSize = 65536;

private:
    class CReceiveThread : public SockTools::Win32::CThread {
    public:
        explicit CReceiveThread(CServerConnection& owner) : owner_(owner) {}
        ~CReceiveThread() override { Wait(); }

    protected:
        unsigned Run() override;

    private:
        CServerConnection& owner_;
    };

    // Closes the connection; with a generation, only when it is still that connection, and then
    // the sink is told that it dropped.
    void CloseConnection(const uint64_t* generation);
    // The receive thread's close of that connection, with its reason in the log.
    void DropConnection(uint64_t generation, const std::string& reason);
    void ReceiveLoop();
    // Parses the frames at the front of the buffer; false, with the reason, when the stream
    // cannot be parsed.
    bool ParseFrames(std::vector<uint8_t>& buffer, size_t& held, uint64_t generation,
                     std::string& fault);
    void HandleFragment(const CServerPacket& fragment, uint64_t generation);
    enum class OwedAnswer { kNone, kCancelled, kOverdue };
    // Waits, with this request pending, until the answer a cancelled request owes on that
    // connection has come (or the connection closed); kCancelled when this request is cancelled
    // meanwhile, kOverdue when the owed answer did not come in its time.
    OwedAnswer WaitForOwedAnswer(uint64_t generation);
    void DeliverPacket(CServerPacket& packet, uint64_t generation);
    bool SendPacket(uint32_t type, std::span<const uint8_t> data);
    bool SendAll(const uint8_t* bytes, size_t length);
    enum class ConnectResult { kConnected, kRefused, kNoSocket };
    ConnectResult ConnectTo(const ::addrinfo& address, int& fd);

    IPushSink& sink_;
    const CSessionOptions& options_;
    CLogFile& log_;
    CServerFrameCodec codec_;

    std::string host_;
    uint16_t port_ = 0;

    // Socket state: the reader polls the socket only while it says so (readerBusy_), and the
    // socket is closed only when the reader has let go of it.
    mutable std::mutex stateLock_;
    std::condition_variable stateChanged_;
    int fd_ = -1;
    bool connected_ = false;
    bool stopping_ = false;
    bool readerBusy_ = false;
    uint64_t generation_ = 0;
    SockTools::Win32::CEventFd wake_;

    std::mutex sendLock_;

    std::mutex requestSerial_;  // one request at a time
    std::mutex requestLock_;    // the request slot
    bool pending_ = false;
    uint32_t pendingCode_ = 0;
    bool answered_ = false;
    bool cancelled_ = false;
    std::optional<uint32_t> cancelBeforeStart_;  // a cancel that came before its request
    // The answer a cancelled request still owes, on the connection of that number, until when.
    bool owed_ = false;
    uint64_t owedConnection_ = 0;
    std::chrono::steady_clock::time_point owedUntil_;
    std::condition_variable requestChanged_;  // the owed answer came, a cancel, a close
    CServerPacket answer_;
    SockTools::Win32::CManualResetEvent answerEvent_{false};
    SockTools::Win32::CManualResetEvent keepAliveEvent_{false};

    CServerPacket reassembly_;  // receive thread only

    mutable std::mutex errorLock_;
    std::string lastError_;
    std::atomic<uint32_t> loginAnswerWord_{0};

    CReceiveThread receiver_{*this};
};

// Overwrites the bytes of a secret before it is freed.
void SecureClear(std::string& secret);

}  // namespace rvc
