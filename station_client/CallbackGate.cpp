/*
 * Gates host callbacks for one session. Call marks the calling thread under the lock, runs the
 * callback outside it, then clears the mark and wakes Disable. Disable waits for that mark to
 * clear, unless Disable itself runs on the calling thread.
 */
#include "CallbackGate.h"

namespace rvc {

void CCallbackGate::Enable(void* context) {
    std::lock_guard<std::mutex> lock(lock_);
    context_ = context;
    enabled_ = true;
}

void CCallbackGate::Enable() {
    std::lock_guard<std::mutex> lock(lock_);
    enabled_ = true;
}

void CCallbackGate::Disable() {
    std::unique_lock<std::mutex> lock(lock_);
    enabled_ = false;
    // A callback that closes its own session cannot wait for itself.
    idle_.wait(lock, [this] { return !calling_ || caller_ == std::this_thread::get_id(); });
}

void CCallbackGate::Call(int32_t notifyCode, const std::string& text) {
    void* context = nullptr;
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (!enabled_ || callback_ == nullptr) {
            return;
        }
        calling_ = true;
        caller_ = std::this_thread::get_id();
        context = context_;
    }
    // No lock is held here, so the host may call Disable or Enable from inside its callback.
    try {
        callback_(context, notifyCode, text.empty() ? nullptr : text.c_str(),
                  static_cast<int32_t>(text.size()), 0, 0, 0);
    } catch (...) {
        // Nothing the host throws may end the worker.
    }
    {
        std::lock_guard<std::mutex> lock(lock_);
        calling_ = false;
    }
    idle_.notify_all();
}

}  // namespace rvc
