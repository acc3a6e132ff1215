#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "RV_ServerClientLib.h"

namespace rvc {

// Calls the host back for one session, and lets the host end those calls: once Disable has
// returned, no callback is running (unless Disable was called from inside one) and none starts
// until the gate is enabled again.
class CCallbackGate {
public:
    CCallbackGate(RvcHostCallback callback, void* context)
        : callback_(callback), context_(context) {}

    // Replaces the host context and lets callbacks through.
    void Enable(void* context);
    void Enable();
    // Stops callbacks and waits for a running one to end.
    void Disable();
    // Calls the host with the notify code and the text (none when empty); nothing when the gate
    // is disabled or the session has no callback.
    void Call(int32_t notifyCode, const std::string& text);

private:
    std::mutex lock_;
    std::condition_variable idle_;
    const RvcHostCallback callback_;
    void* context_;
    bool enabled_ = true;
    bool calling_ = false;
    std::thread::id caller_;
};

}  // namespace rvc
