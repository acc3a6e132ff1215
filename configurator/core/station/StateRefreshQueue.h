#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "station/ServerStateListener.h"

class CDeviceStateUpdater;

// Carries the station threads' refresh requests to the thread that shows the server states,
// coalesced, so that the work there grows with the devices and not with the number of requests:
// a device waiting for its refresh waits once however many events name it meanwhile, a refresh
// of every device covers all of them, and one call of Drain is asked for at a time. The waiting
// devices are refreshed in one walk of the transmitters, which finds them all at the cost of
// finding one. Each call works for at most its budget and asks for the next one for what is
// left, so that the showing thread does its other work in between. News of the connection goes
// on to whoever shows it, which must not wait for the showing thread either.
class CStateRefreshQueue : public CServerStateListener {
public:
    // Asks the showing thread to call Drain once, later. It must not wait for that thread.
    using Schedule = std::function<void()>;
    // Hands the news that the connection was lost (false) or restored (true) to the showing
    // thread, without waiting for it.
    using ShowConnection = std::function<void(bool connected)>;

    // How long one Drain works: well below what a user notices as a delay.
    static constexpr std::chrono::milliseconds kDrainBudget{10};
    // Devices kept waiting one by one. A server that names more before they are shown gets one
    // refresh of every device instead: the same walk, and a bound on what a server can make the
    // program keep.
    static constexpr size_t kMaxWaitingDevices = 4096;

    // The updater is not owned and must outlive the queue.
    CStateRefreshQueue(CDeviceStateUpdater& updater, Schedule schedule,
                       std::chrono::microseconds budget = kDrainBudget,
                       ShowConnection showConnection = {});

    // Any thread; they return at once.
    void RefreshDeviceState(int32_t deviceId) override;
    void RefreshAllDeviceStates() override;
    void ServerConnectionChanged(bool connected) override;

    // The showing thread: refreshes what waits, for at most the budget.
    void Drain();

private:
    // Called with the lock held; true when the caller is to ask for a Drain.
    bool MarkScheduled();
    // Starts a walk for what waits; false (and no Drain asked for any more) when nothing does.
    bool StartWalk();
    // A refresh of every device asked for during a walk makes the walk one of every device that
    // goes on where it is and ends with the transmitters it has passed: each is refreshed once
    // after the request, however often it comes.
    void WidenWalk();
    void DrainFor(std::chrono::steady_clock::time_point deadline);

    CDeviceStateUpdater& updater_;
    const Schedule schedule_;
    const std::chrono::microseconds budget_;
    const ShowConnection showConnection_;

    std::mutex lock_;
    std::unordered_set<int32_t> devices_;  // DeviceIDs waiting, at most kMaxWaitingDevices
    bool everyDevice_ = false;
    bool scheduled_ = false;  // a Drain is asked for or running

    // Drain's own: the walk under way, the transmitters it has still to look at and those it
    // has passed, and what it refreshes of them (every one, or those whose DeviceID is among its
    // devices).
    std::deque<int32_t> walk_;
    std::vector<int32_t> walked_;
    std::unordered_set<int32_t> walkDevices_;
    bool walkEvery_ = false;
};
