#include "protocol/ProgressQueue.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "base/LogFile.h"

namespace {

// The result of the folded pair: how many rows and failures, from which line to which.
std::string DescribeFolded(size_t rows, size_t failures, const std::string& first,
                           const std::string& last) {
    std::string text = "не показано строк: " + std::to_string(rows);
    if (failures > 0) {
        text += ", из них с ошибкой: " + std::to_string(failures);
    }
    if (rows == 1) {
        return text + " («" + first + "»)";
    }
    return text + " (с «" + first + "» по «" + last + "»)";
}

}  // namespace

void CProgressQueue::Post(ConnectorMessage line) {
    auto message = std::make_unique<ConnectorMessage>(std::move(line));
    Overflow report;
    {
        std::unique_lock lock(lock_);
        if (messages_.size() < kMaxMessages) {
            report = std::exchange(overflow_, {});
        } else if (WaitForRoom(lock)) {
            // The reader made room.
        } else if (DropFinishedStep()) {
            ++overflow_.gaveWay;
        } else {
            // The first fold makes the pair itself: it takes two to make room.
            while (messages_.size() >= kMaxMessages && FoldOldestLine()) {
                ++overflow_.folded;
            }
        }
        messages_.push_back(std::move(message));
    }
    // One line when the queue has room again, not one per line that made room.
    if (report.gaveWay > 0 || report.folded > 0) {
        log_.Write("Progress queue full: " + std::to_string(report.gaveWay) +
                   " finished steps gave way to newer lines, " + std::to_string(report.folded) +
                   " steps that must stay were counted on one row");
    }
}

std::unique_ptr<ConnectorMessage> CProgressQueue::Pop() {
    std::unique_ptr<ConnectorMessage> message;
    {
        std::lock_guard lock(lock_);
        if (messages_.empty()) {
            return nullptr;
        }
        message = std::move(messages_.front());
        messages_.pop_front();
        readerStalled_ = false;
        if (message.get() == foldedResult_) {
            // Lines folded from now on make a new pair.
            foldedResult_ = nullptr;
            folded_ = {};
        }
    }
    room_.notify_all();
    return message;
}

void CProgressQueue::Clear() {
    {
        std::lock_guard lock(lock_);
        messages_.clear();
        overflow_ = {};
        foldedResult_ = nullptr;
        folded_ = {};
        readerStalled_ = false;
    }
    room_.notify_all();
}

void CProgressQueue::AttachReader() {
    std::lock_guard lock(lock_);
    ++readers_;
    readerStalled_ = false;
}

void CProgressQueue::DetachReader() {
    {
        std::lock_guard lock(lock_);
        --readers_;
    }
    room_.notify_all();
}

void CProgressQueue::WakePosters() {
    // Taking the lock orders the caller's change before a waiting poster's next look at it.
    { std::lock_guard lock(lock_); }
    room_.notify_all();
}

void CProgressQueue::SetStallLimit(std::chrono::milliseconds limit) {
    std::lock_guard lock(lock_);
    stallLimit_ = limit;
}

bool CProgressQueue::MayWait() const {
    return readers_ > 0 && !readerStalled_ && !stop_;
}

bool CProgressQueue::WaitForRoom(std::unique_lock<std::mutex>& lock) {
    const bool ready = room_.wait_for(
        lock, stallLimit_, [this] { return messages_.size() < kMaxMessages || !MayWait(); });
    if (!ready) {
        readerStalled_ = true;
    }
    return messages_.size() < kMaxMessages;
}

bool CProgressQueue::DropFinishedStep() {
    // The oldest progress line that no failure follows goes, with its success when that comes
    // next, so that a result still lands on its own line's row. The newest line stays, and so
    // does the folded pair.
    for (size_t i = 0; i + 1 < messages_.size(); ++i) {
        const ConnectorMessage& next = *messages_[i + 1];
        if (messages_[i]->kind == ConnectorMessage::kProgress &&
            next.kind != ConnectorMessage::kFailure && &next != foldedResult_) {
            const auto first = messages_.begin() + static_cast<std::ptrdiff_t>(i);
            messages_.erase(first, first + (next.kind == ConnectorMessage::kSuccess ? 2 : 1));
            return true;
        }
    }
    return false;
}

bool CProgressQueue::FoldOldestLine() {
    // The pair stays at the front: its line (unless taken) and its result.
    size_t start = 0;
    if (foldedResult_ != nullptr) {
        start = messages_.front().get() == foldedResult_ ? 1 : 2;
    }
    if (start >= messages_.size()) {
        return false;
    }
    // The oldest line and the results that follow it: the rows the dialog would show for them.
    size_t end = start + 1;
    while (end < messages_.size() && messages_[end]->kind != ConnectorMessage::kProgress) {
        ++end;
    }
    size_t results = 0;
    for (size_t i = start; i < end; ++i) {
        const int kind = messages_[i]->kind;
        results += kind != ConnectorMessage::kProgress ? 1 : 0;
        folded_.failures += kind == ConnectorMessage::kFailure ? 1 : 0;
    }
    const std::string& text = messages_[start]->text;
    if (folded_.rows == 0) {
        folded_.first = text;
    }
    folded_.last = text;
    folded_.rows += std::max<size_t>(results, 1);
    const auto begin = messages_.begin();
    messages_.erase(begin + static_cast<std::ptrdiff_t>(start),
                    begin + static_cast<std::ptrdiff_t>(end));

    if (foldedResult_ == nullptr) {
        auto result = std::make_unique<ConnectorMessage>();
        foldedResult_ = result.get();
        messages_.push_front(std::move(result));
        messages_.push_front(std::make_unique<ConnectorMessage>(
            ConnectorMessage{-1, kFoldedLine, ConnectorMessage::kProgress}));
    }
    foldedResult_->kind =
        folded_.failures > 0 ? ConnectorMessage::kFailure : ConnectorMessage::kSuccess;
    foldedResult_->text =
        DescribeFolded(folded_.rows, folded_.failures, folded_.first, folded_.last);
    return true;
}
