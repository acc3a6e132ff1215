#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "base/Event.h"
#include "base/Thread.h"
#include "station/RVC_Client.h"

class CServerStateListener;

// The station server connection of the program: a client whose event thread waits for the
// server's events and tells the listener when a device's server state may have changed. The
// thread waits in rvc_WaitEvent together with the adapter's own stop event, so stopping never
// waits for the server. Memory that runs out for an event does not end the thread (DropEvents).
class CRVC_Adapter : public CRVC_Client, private SockTools::Win32::CThread {
public:
    static constexpr size_t kEventBufferSize = 65536;
    // An event text that does not fit the buffer stays queued in the library; the buffer grows
    // for it up to this size. An event larger still is dropped with the rest of the queue, so
    // that it does not hold back every later event, and every device state is read again.
    static constexpr size_t kMaxEventBufferSize = 16 * 1024 * 1024;

    // The listener (may be null) is not owned and must outlive the adapter. The event buffer
    // grows up to `largestEventBuffer` bytes.
    CRVC_Adapter(CRVC_ClientProxy* proxy, CServerStateListener* listener,
                 size_t largestEventBuffer = kMaxEventBufferSize);
    // Stops the event thread, then closes the session; once it returns no notification runs.
    ~CRVC_Adapter() override;

    // Starts the event thread (once).
    void StartEvents();
    // Wakes the event thread and waits until it has ended; it does not start again.
    void StopEvents();
    bool IsEventThreadRunning() const { return IsRunning(); }

    // Codes 9 and 10 (device added or deleted on the server) refresh every device state, and so
    // do the library's words that it dropped events it could not keep, that it lost the
    // connection (no server state holds without one) and that it logged in again by itself
    // (its caches are new); the last two are also told to the listener. Other codes are ignored.
    int OnServerNotify(int32_t code, const std::string& xml) override;

    // Connected from the login of the connect command, and after a loss the library told of
    // from the library's next successful login on: while it connects and logs in again the
    // session may have a socket and the lists of the lost connection, which tell nothing now.
    bool IsConnected() override;

    // Events read in a row without finding the library's queue empty, beyond which the thread
    // counts as behind the server: it drops the events still queued and has every device state
    // read again instead. That tells the listener all they would have told, as the states are
    // read from the library, which has taken every event in, and costs one refresh of each
    // device. Between the events of a station at work, which come far slower than the thread
    // reads them, the queue empties.
    static constexpr size_t kMaxEventsInARow = 1000;

    // Pause after a failed wait before waiting again, so that a broken wait does not spin.
    static constexpr std::chrono::milliseconds kRetryPause{100};

private:
    unsigned Run() override;
    void ReadEvents();
    // Drops the events queued in the library and has every device state read again: what they
    // would have told is read from the server's present view instead.
    void ForgetEvents(int32_t handle);
    // The same after memory ran out while the events were read or told.
    void DropEventsForMemory(int32_t handle);
    void HandleEvent(const std::string& xml);

    CServerStateListener* const listener_;
    const size_t largestEventBuffer_;
    SockTools::Win32::CEventFd stopEvent_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> lost_{false};  // a loss told and no login since
    std::vector<char> buffer_;
};
