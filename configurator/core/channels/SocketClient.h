#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/Event.h"
#include "base/Thread.h"

// A TCP client socket with a receive thread (started by the first Connect). The thread waits until
// a connection is made, hands everything received to OnReceive and keeps what OnReceive did not
// consume for the next offer. The worker connects, sends and disconnects; a disconnect wakes the
// receive thread, which lets go of the socket before it is closed. A worker waiting for an answer
// may hold the receive thread and read the socket itself (ReadNow): the answer then reaches it
// without a hand-off between threads.
class CSocketClient : public SockTools::Win32::CThread {
public:
    static constexpr size_t kReceiveBufferSize = 65536;

    CSocketClient();
    ~CSocketClient() override;

    void SetAddress(std::string host, uint16_t port);
    const std::string& GetHost() const { return host_; }
    uint16_t GetPort() const { return port_; }
    void SetConnectTimeout(uint32_t milliseconds) { connectTimeoutMs_ = milliseconds; }
    void SetSendTimeout(uint32_t milliseconds) { sendTimeoutMs_ = milliseconds; }
    // Largest piece handed to one send call (-1: no limit).
    void SetSendChunkLimit(int limit) { sendChunkLimit_ = limit; }

    // Resolves the host (a name lookup first, then the text as a dotted address) and connects
    // within the connect time-out, or until `stop` (when given) is set; an open socket is
    // disconnected first.
    bool Connect(const std::atomic<bool>* stop = nullptr);
    void Disconnect();
    // Sends every byte (MSG_NOSIGNAL: a closed peer gives false, not a signal); false without a
    // socket or data, or when a send fails or times out.
    bool Send(const void* data, size_t length);
    bool IsConnected() const { return connected_; }
    std::string GetErrorText() const;

    // Stops the receive thread's reading of the connection and returns once it has let go of
    // the socket; it reads again after ReleaseReader or a new Connect.
    void HoldReader();
    void ReleaseReader();
    // While held, on the calling thread: waits up to the time for bytes and offers them to
    // OnReceive as the receive thread would (a closed connection is dropped as it would). False
    // without a connection.
    bool ReadNow(uint32_t milliseconds);
    // The time of the last ReadNow whose read took every byte that had arrived (it asked for
    // more than it got); none when that read filled the buffer, or the thread has read since.
    std::optional<std::chrono::steady_clock::time_point> InputEmptiedAt() const;

protected:
    // Called on the receive thread. OnDisconnect is also called on the thread that disconnects.
    virtual void OnConnect() {}
    virtual void OnDisconnect() {}
    // Offers the buffered bytes; `consumed` receives how many were taken.
    virtual bool OnReceive(const uint8_t* data, size_t length, size_t& consumed);

    // Stops and joins the receive thread; a derived class calls it first in its destructor.
    void StopThread();

    unsigned Run() override;

private:
    void SetError(std::string text);
    // Offers new bytes to OnReceive through the receive buffer; the receive thread, or the
    // holder of a held one. Memory that runs out in OnReceive drops what is buffered.
    void Deliver(const uint8_t* data, size_t length);
    // Reads what the socket has and delivers it; false when the connection was lost (dropped
    // then). The receive thread, or the holder of a held one.
    // `onCaller`: ReadNow's read, which notes whether it emptied the input.
    bool ReceiveOnce(int fd, bool onCaller);
    // At the top of the receive loop: waits while a holder reads the connection `fd`.
    void ParkWhileHeld(int fd);
    // Closes the socket after a failure seen by the receive thread.
    void DropConnection(int fd);

    std::string host_;
    uint16_t port_ = 0;
    std::atomic<uint32_t> connectTimeoutMs_{5000};
    std::atomic<uint32_t> sendTimeoutMs_{1000};
    std::atomic<int> sendChunkLimit_{-1};

    mutable std::mutex lock_;
    std::condition_variable changed_;
    int fd_ = -1;                     // guarded by lock_
    bool readerUsingSocket_ = false;  // guarded by lock_
    bool holdAsked_ = false;          // guarded by lock_
    bool readerParked_ = false;       // guarded by lock_
    std::atomic<bool> connected_{false};
    std::atomic<bool> stop_{false};
    std::atomic<std::thread::id> readerThread_{};
    SockTools::Win32::CEventFd wake_;
    std::string errorText_;  // guarded by lock_

    // The receive thread's, or the holder's while the thread is held.
    std::vector<uint8_t> receiveBuffer_;
    size_t receiveUsed_ = 0;
    std::vector<uint8_t> scratch_;
    // InputEmptiedAt as nanoseconds of the steady clock; kNotEmptied for none.
    static constexpr int64_t kNotEmptied = INT64_MIN;
    std::atomic<int64_t> inputEmptiedAt_{kNotEmptied};
};
