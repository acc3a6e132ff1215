#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace rvc {

// An ordered list of owned records under its own lock, held only inside one operation. Records
// go in and out as copies made by the record's CopyFrom. Keys compare as signed 32-bit numbers.
template <class T>
class TRecordCache {
public:
    using KeyOf = uint32_t (*)(const T&);

    explicit TRecordCache(KeyOf keyOf) : keyOf_(keyOf) {}

    size_t Count() const {
        std::lock_guard<std::mutex> lock(lock_);
        return records_.size();
    }

    // A copy of the first record that matches; null when none does.
    template <class Match>
    std::unique_ptr<T> FindCopy(Match match) const {
        std::lock_guard<std::mutex> lock(lock_);
        for (const auto& record : records_) {
            if (match(*record)) {
                return Copy(*record);
            }
        }
        return nullptr;
    }

    // The value of every record, in cache order.
    template <class Value>
    std::vector<uint32_t> Collect(Value value) const {
        std::lock_guard<std::mutex> lock(lock_);
        std::vector<uint32_t> values;
        values.reserve(records_.size());
        for (const auto& record : records_) {
            values.push_back(value(*record));
        }
        return values;
    }

    // Inserts a copy before the first record whose key is greater, so after equal keys.
    bool Insert(const T& record) {
        auto copy = Copy(record);
        if (copy == nullptr) {
            return false;
        }
        const int32_t key = static_cast<int32_t>(keyOf_(*copy));
        std::lock_guard<std::mutex> lock(lock_);
        auto it = records_.begin();
        while (it != records_.end() && static_cast<int32_t>(keyOf_(**it)) <= key) {
            ++it;
        }
        records_.insert(it, std::move(copy));
        return true;
    }

    // Copies the record over the first one that matches; false when none does.
    template <class Match>
    bool ReplaceFirst(Match match, const T& record) {
        std::lock_guard<std::mutex> lock(lock_);
        for (auto& cached : records_) {
            if (match(*cached)) {
                return cached->CopyFrom(record);
            }
        }
        return false;
    }

    // Changes the first record that matches in place; false when none does.
    template <class Match, class Change>
    bool UpdateFirst(Match match, Change change) {
        std::lock_guard<std::mutex> lock(lock_);
        for (auto& cached : records_) {
            if (match(*cached)) {
                change(*cached);
                return true;
            }
        }
        return false;
    }

    template <class Match>
    bool RemoveFirst(Match match) {
        std::lock_guard<std::mutex> lock(lock_);
        for (auto it = records_.begin(); it != records_.end(); ++it) {
            if (match(**it)) {
                records_.erase(it);
                return true;
            }
        }
        return false;
    }

    // Number of records removed.
    template <class Match>
    size_t RemoveAll(Match match) {
        std::lock_guard<std::mutex> lock(lock_);
        return std::erase_if(records_, [&](const std::unique_ptr<T>& r) { return match(*r); });
    }

    void Clear() {
        std::lock_guard<std::mutex> lock(lock_);
        records_.clear();
    }

    // Replaces the whole content, in the order given.
    void Assign(std::vector<std::unique_ptr<T>> records) {
        std::lock_guard<std::mutex> lock(lock_);
        records_.swap(records);
    }

private:
    static std::unique_ptr<T> Copy(const T& record) {
        auto copy = std::make_unique<T>();
        if (!copy->CopyFrom(record)) {
            return nullptr;
        }
        return copy;
    }

    mutable std::mutex lock_;
    std::vector<std::unique_ptr<T>> records_;
    KeyOf keyOf_;
};

}  // namespace rvc
