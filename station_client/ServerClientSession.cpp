#include "ServerClientSession.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>

#include "XmlRender.h"
#include "base/Cp1251.h"
#include "base/FileHelpers.h"
#include "base/SystemErrors.h"
#include "base/TextHelpers.h"

namespace rvc {

namespace {

constexpr const char* kSectionMain = "Main";
constexpr const char* kLineStart = "-------------------- START -------------------";
constexpr const char* kLineStop = "-------------------- STOP -------------------";
constexpr const char* kLocalMachine = "localhost";

// What a queued event counts against the queue's bytes.
size_t EventBytes(const CRV_EventData& event) {
    return sizeof(event) + event.Info.size() + event.Data.size();
}

std::string SettingsFolder(const CSessionOptions& options) {
    return options.settingsFolder.empty() ? GetExecutableFolder() : options.settingsFolder;
}

}  // namespace

CServerClientSession::CServerClientSession(int loginNumber, RvcHostCallback callback,
                                           void* hostContext, const CSessionOptions& options)
    : options_(options),
      loginNumber_(loginNumber),
      callbacks_(callback, hostContext),
      settings_(kSessionSettingsFile),
      connection_(*this, options_, log_) {
    settings_.SetFolder(SettingsFolder(options_));
    settings_.Read();
    const std::string logFolder =
        options_.logFolder.empty() ? CLogFile::DefaultFolder() : options_.logFolder;
    log_.Open(JoinPath(logFolder, kLogFile), false);
    log_.Write(kLineStart);
    if (settings_.GetReadError() != 0) {
        // The settings stay as they are; the session goes on with its defaults.
        log_.Printf("Cannot read %s: %s", settings_.GetPath().c_str(),
                    SystemErrorLogText(settings_.GetReadError()).c_str());
    }
    worker_.Start();
}

CServerClientSession::~CServerClientSession() {
    Shutdown();
}

void CServerClientSession::Shutdown() {
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    log_.Write(kLineStop);
    callbacks_.Disable();
    {
        std::lock_guard<std::mutex> lock(pushLock_);
        running_ = false;
    }
    pushRoom_.notify_all();  // a receive thread waiting for room goes on
    pushSignal_.Set();
    connection_.Close();  // a reconnection in progress fails at once
    worker_.Wait();
    connection_.Stop();
    {
        std::lock_guard<std::mutex> lock(secretLock_);
        SecureClear(password_);
    }
    eventSignal_.Set();  // a caller still waiting for an event returns
}

unsigned CServerClientSession::CWorker::Run() {
    owner_.WorkerLoop();
    return 0;
}

void CServerClientSession::WorkerLoop() {
    for (;;) {
        const bool signalled = pushSignal_.Wait(options_.idleWaitMs);
        if (!running_) {
            return;
        }
        if (signalled) {
            DrainPushes();
        }
        TellDroppedConnection();
        if (signalled || !open_) {
            continue;
        }
        try {
            if (connection_.SendKeepAlive(options_.keepAliveTimeoutMs)) {
                continue;
            }
            if (running_ && open_) {
                // No socket, or a server that does not answer: the connection is lost.
                TellConnectionLost();
                if (Reconnect()) {
                    TellConnectionRestored();
                }
            }
        } catch (const std::bad_alloc&) {
            // Tried again after the next idle wait.
            SockTools::Win32::CThread::LogFault("Server session",
                                                "out of memory, the connection is not checked now");
        }
    }
}

void CServerClientSession::DrainPushes() {
    for (;;) {
        Push push;
        bool dropped = false;
        {
            std::lock_guard<std::mutex> lock(pushLock_);
            dropped = pushesDropped_;
            if (!dropped && pushes_.empty()) {
                return;
            }
            if (!dropped) {
                push = std::move(pushes_.front());
                pushes_.pop_front();
                pushBytes_ -= push.body.size();
            }
        }
        pushRoom_.notify_one();
        if (dropped) {
            try {
                ReloadAfterDroppedPushes();
            } catch (const std::bad_alloc&) {
                // The connection is closed: the caches are loaded at the next reconnection.
                SockTools::Win32::CThread::LogFault(
                    "Server session", "out of memory, the caches are not loaded again now");
            }
            continue;
        }
        CByteBuffer body = CByteBuffer::View(push.body.data(), push.body.size());
        try {
            DispatchPush(push.code, body);
        } catch (const std::bad_alloc&) {
            // That push is dropped; the next ones are told.
            SockTools::Win32::CThread::LogFault("Server session",
                                                "out of memory, a server message is dropped");
        }
    }
}

void CServerClientSession::StorePush(uint64_t connection, uint32_t code,
                                     std::span<const uint8_t> body) {
    std::deque<Push> dropped;
    {
        std::unique_lock<std::mutex> lock(pushLock_);
        const auto room = [&] {
            return pushes_.empty() || (pushes_.size() < options_.maxQueuedPushes &&
                                       pushBytes_ + body.size() <= options_.maxQueuedPushBytes);
        };
        pushRoom_.wait_for(lock, std::chrono::milliseconds(options_.pushRoomWaitMs),
                           [&] { return pushesDropped_ || !running_ || room(); });
        if (pushesDropped_ || !running_ || connection <= staleConnection_) {
            // The caches are to be loaded again, and this push is as stale as those dropped (the
            // receive thread may still hand on what it parsed from the connection closed for the
            // reload); or the session ends.
            return;
        }
        if (room()) {
            pushes_.push_back(Push{code, std::vector<uint8_t>(body.begin(), body.end())});
            pushBytes_ += body.size();
        } else {
            dropped.swap(pushes_);
            pushBytes_ = 0;
            pushesDropped_ = true;
        }
    }
    if (!dropped.empty()) {
        log_.Printf("PUSH QUEUE FULL - %zu MESSAGES DROPPED", dropped.size() + 1);
    }
    pushSignal_.Set();
}

void CServerClientSession::ReloadAfterDroppedPushes() {
    // The pushes of the connection closed here that are stored meanwhile, or handed on after it
    // closed, go too: the login loads what they told.
    const uint64_t closed = connection_.GetGeneration();
    connection_.Close();
    {
        std::lock_guard<std::mutex> lock(pushLock_);
        staleConnection_ = std::max(staleConnection_, closed);
        pushes_.clear();
        pushBytes_ = 0;
        pushesDropped_ = false;
    }
    if (running_ && open_) {
        if (!Reconnect()) {
            TellConnectionLost();
        } else if (hostToldLost_) {
            TellConnectionRestored();
        }
        callbacks_.Call(RVC_NOTIFY_EVENTS_DROPPED, {});
    }
}

bool CServerClientSession::Reconnect() {
    const bool reconnected = ConnectAndLogin(true);
    const ServerSettings server = GetServerSettings();
    log_.Printf("%s (сервер %s:%d, пользователь %s)",
                reconnected ? "Установлено соединения с сервером" : "Потеря соединения с сервером",
                server.host.c_str(), server.port, server.user.c_str());
    return reconnected;
}

void CServerClientSession::ConnectionDropped(uint64_t connection) {
    if (open_) {
        uint64_t newest = droppedConnection_.load();
        while (newest < connection &&
               !droppedConnection_.compare_exchange_weak(newest, connection)) {
        }
        pushSignal_.Set();
    }
}

void CServerClientSession::TellDroppedConnection() {
    const uint64_t dropped = droppedConnection_.exchange(0);
    if (dropped != 0 && dropped >= loggedInConnection_ && open_) {
        TellConnectionLost();
    }
}

void CServerClientSession::TellConnectionLost() {
    if (!hostToldLost_.exchange(true)) {
        callbacks_.Call(RVC_NOTIFY_CONNECTION_LOST, {});
    }
}

void CServerClientSession::TellConnectionRestored() {
    hostToldLost_ = false;
    callbacks_.Call(RVC_NOTIFY_CONNECTION_RESTORED, {});
}

CServerClientSession::ServerSettings CServerClientSession::GetServerSettings() const {
    std::lock_guard<std::mutex> lock(settingsLock_);
    ServerSettings server;
    server.host = settings_.GetString(kSectionMain, "ServerHost");
    TrimString(server.host);
    if (server.host.empty()) {
        server.host = kLocalMachine;
    }
    int port = 0;
    if (!ParseInt(settings_.GetString(kSectionMain, "ServerPort"), port) || port <= 0 ||
        port > 65535) {
        port = kDefaultServerPort;
    }
    server.port = port;
    server.user = settings_.GetString(kSectionMain, "UserName");
    return server;
}

bool CServerClientSession::Open(const std::string& host, int port, const std::string& user,
                                const char* password) {
    {
        std::lock_guard<std::mutex> lock(settingsLock_);
        settings_.SetValue(kSectionMain, "ServerHost", Cp1251ToUtf8(host));
        settings_.SetValue(kSectionMain, "ServerPort", std::to_string(port));
        settings_.SetValue(kSectionMain, "UserName", Cp1251ToUtf8(user));
        settings_.Save();
    }
    if (password != nullptr) {
        std::lock_guard<std::mutex> lock(secretLock_);
        SecureClear(password_);
        password_ = password;
    }
    callbacks_.Enable();
    // The host learns the outcome of its own open from the result.
    hostToldLost_ = false;
    return ConnectAndLogin(false);
}

bool CServerClientSession::ConnectAndLogin(bool reconnecting) {
    std::lock_guard<std::mutex> operation(operationLock_);
    connection_.Close();
    if (!running_) {
        return false;
    }
    const ServerSettings server = GetServerSettings();
    connection_.SetAddress(server.host, static_cast<uint16_t>(server.port));
    if (!connection_.Connect() || !running_) {
        return false;
    }
    std::string password;
    {
        std::lock_guard<std::mutex> lock(secretLock_);
        password = password_;
    }
    const bool loaded =
        connection_.LoadAll(loginNumber_, Utf8ToCp1251(server.user), password, reconnecting);
    SecureClear(password);
    // A reconnection that ends after rvc_Close does not open the session again.
    if (!loaded || (reconnecting && !open_)) {
        connection_.Close();
        return false;
    }
    // Connections are made only here, one at a time, so this is the one that logged in.
    loggedInConnection_ = connection_.GetGeneration();
    // A reconnection runs only while the session is open; setting the flag there would undo an
    // rvc_Close that came after the check above.
    if (!reconnecting) {
        open_ = true;
    }
    return true;
}

void CServerClientSession::Close() {
    open_ = false;
    callbacks_.Disable();
    connection_.Close();
    // The password stays: an open without one logs in with it again.
}

std::string CServerClientSession::GetLastErrorCp1251() const {
    return Utf8ToCp1251(connection_.GetLastError());
}

int32_t CServerClientSession::WaitEvent(uint32_t timeoutMs, int extraEventFd) {
    pollfd fds[2] = {{eventSignal_.GetFd(), POLLIN, 0}, {extraEventFd, POLLIN, 0}};
    const nfds_t count = extraEventFd >= 0 ? 2 : 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int wait = -1;
        if (timeoutMs != RVC_INFINITE) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            wait = left.count() <= 0          ? 0
                   : left.count() > INT32_MAX ? INT32_MAX
                                              : static_cast<int>(left.count());
        }
        const int ready = ::poll(fds, count, wait);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0 || (fds[0].revents & (POLLERR | POLLNVAL)) != 0 ||
            (count == 2 && (fds[1].revents & (POLLERR | POLLNVAL)) != 0)) {
            return RVC_TIMEOUT;  // the wait failed
        }
        if ((fds[0].revents & POLLIN) != 0) {
            eventSignal_.Reset();  // the queue event resets itself when a wait returns with it
            eventSignalled_ = false;
            return RVC_OK;
        }
        if (count == 2 && (fds[1].revents & POLLIN) != 0) {
            return RVC_EXTRA_EVENT;
        }
        if (timeoutMs != RVC_INFINITE && std::chrono::steady_clock::now() >= deadline) {
            return RVC_TIMEOUT;
        }
    }
}

int32_t CServerClientSession::ReadEvent(char* buffer, size_t length) {
    std::unique_ptr<CRV_EventData> event;
    {
        std::lock_guard<std::mutex> lock(eventLock_);
        if (events_.empty()) {
            return RVC_NO_EVENT;
        }
        event = std::move(events_.front());
        events_.pop_front();
        eventBytes_ -= EventBytes(*event);
    }
    // Rendered outside the lock, so that the worker queues the next events meanwhile.
    const std::string text = RenderRecord(*event);
    if (text.empty()) {
        return RVC_NO_EVENT;
    }
    if (text.size() + 1 > length) {
        // Kept queued, first: a larger buffer can still read it.
        std::lock_guard<std::mutex> lock(eventLock_);
        eventBytes_ += EventBytes(*event);
        events_.push_front(std::move(event));
        return RVC_BAD_ARGUMENT;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return RVC_OK;
}

void CServerClientSession::QueueEvent(std::unique_ptr<CRV_EventData> event) {
    std::deque<std::unique_ptr<CRV_EventData>> dropped;
    {
        const size_t bytes = EventBytes(*event);
        std::lock_guard<std::mutex> lock(eventLock_);
        if (!events_.empty() && (events_.size() >= options_.maxQueuedEvents ||
                                 eventBytes_ + bytes > options_.maxQueuedEventBytes)) {
            dropped.swap(events_);  // freed outside the lock
            eventBytes_ = 0;
        }
        events_.push_back(std::move(event));
        eventBytes_ += bytes;
    }
    if (!eventSignalled_.exchange(true)) {
        eventSignal_.Set();  // once until a wait takes it, as a set event stays set
    }
    pushSignal_.Set();
    if (!dropped.empty()) {
        log_.Printf("EVENT QUEUE FULL - %zu EVENTS DROPPED", dropped.size());
        callbacks_.Call(RVC_NOTIFY_EVENTS_DROPPED, {});
    }
}

void CServerClientSession::ClearEvents() {
    std::lock_guard<std::mutex> lock(eventLock_);
    events_.clear();
    eventBytes_ = 0;
}

size_t CServerClientSession::GetQueuedEventCount() const {
    std::lock_guard<std::mutex> lock(eventLock_);
    return events_.size();
}

size_t CServerClientSession::GetQueuedPushCount() {
    std::lock_guard<std::mutex> lock(pushLock_);
    return pushes_.size();
}

}  // namespace rvc
