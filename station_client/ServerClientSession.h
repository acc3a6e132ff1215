#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CallbackGate.h"
#include "RV_ServerClientLib.h"
#include "Records.h"
#include "ServerConnection.h"
#include "SessionOptions.h"
#include "base/Config.h"
#include "base/Event.h"
#include "base/LogFile.h"
#include "base/Thread.h"

namespace rvc {

inline constexpr const char* kSessionSettingsFile = "rv_serverclientlib.ini";
inline constexpr const char* kLogFile = "RV_ServerClientLib.log";
inline constexpr int kDefaultServerPort = 5000;
// The login number of every session the library creates.
inline constexpr int kLoginNumber = 3;

// One session of the station server: what an rvc_ handle stands for. It owns the connection,
// its settings and log, a worker thread that handles the server's pushes, keeps the connection
// alive and connects again when it is lost, and the queue of the server's events.
class CServerClientSession : private IPushSink {
public:
    CServerClientSession(int loginNumber, RvcHostCallback callback, void* hostContext,
                         const CSessionOptions& options);
    CServerClientSession(const CServerClientSession&) = delete;
    CServerClientSession& operator=(const CServerClientSession&) = delete;
    ~CServerClientSession() override;

    // Ends the worker (and with it every callback), closes the connection and ends the receive
    // thread. Called once; the destructor calls it too.
    void Shutdown();

    // rvc_Open after its argument checks: writes ServerHost, ServerPort and UserName to the
    // settings file, keeps the password (a null one keeps the stored one), then connects and
    // logs in. Texts are windows-1251.
    bool Open(const std::string& host, int port, const std::string& user, const char* password);
    // Connects with the stored settings and password and runs the login sequence.
    bool ConnectAndLogin(bool reconnecting);
    // rvc_Close: no more reconnections and callbacks, the socket closed; the password stays.
    void Close();

    bool IsOpen() const { return open_; }
    // Lets callbacks through again with a new host context (rvc_Create reusing the session).
    void Reuse(void* hostContext) { callbacks_.Enable(hostContext); }

    // rvc_WaitEvent: 0 for the queue event, 7 for only the extra event, 3 on time-out.
    int32_t WaitEvent(uint32_t timeoutMs, int extraEventFd);
    // rvc_ReadEvent after its argument checks: the oldest event as XML into the buffer. An
    // event whose text does not fit stays queued (2).
    int32_t ReadEvent(char* buffer, size_t length);
    // Queues an event for the reader. A queue that it would take past its bounds
    // (CSessionOptions::maxQueuedEvents and maxQueuedEventBytes) is dropped first, with a log
    // line, and the host is told to read every state again.
    void QueueEvent(std::unique_ptr<CRV_EventData> event);
    void ClearEvents();
    size_t GetQueuedEventCount() const;
    // Pushes received and not yet handled by the worker.
    size_t GetQueuedPushCount();

    CServerConnection& Connection() { return connection_; }
    const CSessionOptions& Options() const { return options_; }
    CLogFile& Log() { return log_; }
    // Last error as windows-1251.
    std::string GetLastErrorCp1251() const;

    struct ServerSettings {
        std::string host;  // UTF-8; the local machine when the setting is empty
        int port;          // 5000 when missing, not a number or not a port
        std::string user;  // UTF-8
    };
    // ServerHost, ServerPort and UserName as a connection uses them.
    ServerSettings GetServerSettings() const;

    // Handles one push on the worker thread: cache update, host callback, event queue.
    bool DispatchPush(uint32_t code, CByteBuffer& body);

private:
    struct Push {
        uint32_t code;
        std::vector<uint8_t> body;
    };

    class CWorker : public SockTools::Win32::CThread {
    public:
        explicit CWorker(CServerClientSession& owner) : owner_(owner) {}
        ~CWorker() override { Wait(); }

    protected:
        unsigned Run() override;

    private:
        CServerClientSession& owner_;
    };

    // Queues a push for the worker. At the queue's bounds (CSessionOptions::maxQueuedPushes and
    // maxQueuedPushBytes) it waits for room; when none comes in time, the queue is dropped with a
    // log line, and so is every push after it until the worker has closed the connection to log
    // in again.
    void StorePush(uint64_t connection, uint32_t code, std::span<const uint8_t> body) override;
    // The connection dropped by itself: the worker tells the host.
    void ConnectionDropped(uint64_t connection) override;
    void WorkerLoop();
    void DrainPushes();
    // After pushes were dropped: the caches missed what they told, so the session logs in again,
    // which loads every cache afresh, and tells the host to read every state again.
    void ReloadAfterDroppedPushes();
    // Connects and logs in again with the stored settings and logs the outcome; true when the
    // session is connected again.
    bool Reconnect();
    // Tells the host, on the worker, that the connection was lost (once until it is restored)
    // and that the worker's own login restored it. A drop is news unless a login has succeeded
    // on a newer connection since: whatever the socket is doing now (a new connection may be
    // open with its login still to come), the host shows no server state until a login has.
    void TellDroppedConnection();
    void TellConnectionLost();
    void TellConnectionRestored();
    void SimpleEvent(CByteBuffer& body);
    template <class T>
    void Notify(int32_t notifyCode, const T& record);
    template <class T, class Apply>
    void RecordPush(CByteBuffer& body, int32_t notifyCode, Apply apply);

    const CSessionOptions options_;
    const int loginNumber_;
    CCallbackGate callbacks_;
    CLogFile log_;

    mutable std::mutex settingsLock_;
    CConfig settings_;

    std::mutex secretLock_;
    std::string password_;

    std::mutex operationLock_;  // one connect-and-login at a time
    std::atomic<bool> open_{false};
    std::atomic<bool> running_{true};
    bool shutDown_ = false;
    // The newest connection that dropped, set by the connection and taken by the worker (0:
    // none), and the connection of the last login that succeeded.
    std::atomic<uint64_t> droppedConnection_{0};
    std::atomic<uint64_t> loggedInConnection_{0};
    std::atomic<bool> hostToldLost_{false};  // the host was told, and not yet of a login

    std::mutex pushLock_;
    std::deque<Push> pushes_;       // within options_.maxQueuedPushes and maxQueuedPushBytes
    size_t pushBytes_ = 0;          // of the bodies queued
    bool pushesDropped_ = false;    // set until the worker has closed the connection to reload
    uint64_t staleConnection_ = 0;  // pushes of this connection and older ones are dropped
    SockTools::Win32::CEvent pushSignal_{false, false};
    std::condition_variable pushRoom_;  // the worker took a push, or the session ends

    mutable std::mutex eventLock_;
    // Within options_.maxQueuedEvents and maxQueuedEventBytes, but for the last one queued.
    std::deque<std::unique_ptr<CRV_EventData>> events_;
    size_t eventBytes_ = 0;  // EventBytes of the events queued
    SockTools::Win32::CEventFd eventSignal_;
    std::atomic<bool> eventSignalled_{false};  // eventSignal_ set and not yet taken by a wait

    CServerConnection connection_;
    CWorker worker_{*this};
};

}  // namespace rvc
