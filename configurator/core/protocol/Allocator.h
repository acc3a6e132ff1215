#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

// Creates the protocol objects of the jobs and keeps a list of those still alive. An object
// lives as long as someone holds it (the lower device it is bound to, a waiting worker); when
// the last holder lets go, it is destroyed and drops out of the list.
class _Allocator {
public:
    _Allocator() = default;
    _Allocator(const _Allocator&) = delete;
    _Allocator& operator=(const _Allocator&) = delete;
    virtual ~_Allocator() = default;

    // Number of objects created here that are still alive.
    size_t GetLiveCount() const {
        std::lock_guard<std::mutex> lock(lock_);
        return static_cast<size_t>(
            std::count_if(live_.begin(), live_.end(), [](const auto& w) { return !w.expired(); }));
    }

protected:
    void Track(const std::shared_ptr<void>& object) {
        std::lock_guard<std::mutex> lock(lock_);
        std::erase_if(live_, [](const auto& w) { return w.expired(); });
        live_.push_back(object);
    }

private:
    mutable std::mutex lock_;
    std::vector<std::weak_ptr<void>> live_;
};

template <typename T>
class TAllocator : public _Allocator {
public:
    std::shared_ptr<T> Create() {
        auto object = std::make_shared<T>();
        Track(object);
        return object;
    }
};
