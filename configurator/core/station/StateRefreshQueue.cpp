/*
 * Coalesces refresh requests from any thread into two pieces of shared state under lock_: a set of
 * waiting DeviceIDs and an every-device flag. The scheduled_ flag lets only one Drain be asked for
 * at a time. Drain hands the waiting work to a walk of the transmitters that only the showing
 * thread touches, and refreshes one transmitter after another until the budget runs out. It then
 * asks for another Drain for the rest. A walk ends when no request waits, and only then is
 * scheduled_ cleared.
 */
#include "station/StateRefreshQueue.h"

#include <utility>
#include <vector>

#include "station/DeviceStateUpdater.h"

CStateRefreshQueue::CStateRefreshQueue(CDeviceStateUpdater& updater, Schedule schedule,
                                       std::chrono::microseconds budget,
                                       ShowConnection showConnection)
    : updater_(updater),
      schedule_(std::move(schedule)),
      budget_(budget),
      showConnection_(std::move(showConnection)) {}

void CStateRefreshQueue::ServerConnectionChanged(bool connected) {
    // The library tells of a loss and of its own login at most once each per idle wait, so no
    // server's pace sets how often this comes.
    if (showConnection_) {
        showConnection_(connected);
    }
}

bool CStateRefreshQueue::MarkScheduled() {
    // True only for the first request since the last walk ended or a Drain threw; later requests
    // find scheduled_ set and ask for nothing.
    return !std::exchange(scheduled_, true);
}

void CStateRefreshQueue::RefreshDeviceState(int32_t deviceId) {
    bool schedule = false;
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (everyDevice_ || devices_.contains(deviceId)) {
            return;
        }
        // The 4097th distinct waiting ID turns the set into one refresh of every device, so the
        // set never holds more than kMaxWaitingDevices.
        if (devices_.size() < kMaxWaitingDevices) {
            devices_.insert(deviceId);
        } else {
            everyDevice_ = true;
            devices_.clear();
        }
        schedule = MarkScheduled();
    }
    // The callback runs after the lock is released, so it is never called with lock_ held.
    if (schedule) {
        schedule_();
    }
}

void CStateRefreshQueue::RefreshAllDeviceStates() {
    bool schedule = false;
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (everyDevice_) {
            return;
        }
        everyDevice_ = true;
        devices_.clear();  // covered
        schedule = MarkScheduled();
    }
    if (schedule) {
        schedule_();
    }
}

void CStateRefreshQueue::Drain() {
    try {
        DrainFor(std::chrono::steady_clock::now() + budget_);
    } catch (...) {
        // What waits stays; the next request asks for a Drain again.
        std::lock_guard<std::mutex> lock(lock_);
        scheduled_ = false;
        throw;
    }
}

bool CStateRefreshQueue::StartWalk() {
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (!everyDevice_ && devices_.empty()) {
            scheduled_ = false;
            return false;
        }
        // The waiting requests move into the walk's own copies and the shared ones start empty, so
        // requests that arrive meanwhile wait for the next walk or for WidenWalk.
        walkEvery_ = std::exchange(everyDevice_, false);
        walkDevices_.clear();
        walkDevices_.swap(devices_);
    }
    // The transmitter list is fetched outside the lock, so other threads can queue requests
    // meanwhile.
    const std::vector<int32_t> transmitters = updater_.GetTransmitterIds();
    walk_.assign(transmitters.begin(), transmitters.end());
    walked_.clear();
    return true;
}

void CStateRefreshQueue::WidenWalk() {
    {
        std::lock_guard<std::mutex> lock(lock_);
        // Widens only when a walk is under way and every device was asked for since it began;
        // clearing the flag here keeps the request from starting a second walk.
        if (walk_.empty() || !std::exchange(everyDevice_, false)) {
            return;
        }
        devices_.clear();  // covered
    }
    walkEvery_ = true;
    walk_.insert(walk_.end(), walked_.begin(), walked_.end());
    walked_.clear();
}

void CStateRefreshQueue::DrainFor(std::chrono::steady_clock::time_point deadline) {
    WidenWalk();
    for (;;) {
        if (walk_.empty()) {
            if (!StartWalk()) {
                return;
            }
            continue;
        }
        const int32_t objectId = walk_.front();
        walk_.pop_front();
        walked_.push_back(objectId);
        // A null set asks for every device of the transmitter; otherwise only those whose DeviceID
        // is in walkDevices_.
        updater_.RefreshObject(objectId, walkEvery_ ? nullptr : &walkDevices_);
        // The deadline is checked after each transmitter, so one call refreshes at least one and
        // can pass its budget by one RefreshObject; scheduled_ stays true, so schedule_ is called
        // directly.
        if (std::chrono::steady_clock::now() >= deadline) {
            schedule_();  // the rest after the showing thread's other work
            return;
        }
    }
}
