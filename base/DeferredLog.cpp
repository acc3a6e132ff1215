#include "base/DeferredLog.h"

#include <utility>

namespace {

thread_local CDeferredLogScope* tInnermostScope = nullptr;

}  // namespace

CDeferredLog::~CDeferredLog() {
    {
        std::lock_guard lock(queueLock_);
        for (Entry& entry : queue_) {
            entry.dropped = entry.dropped || entry.pending;
            entry.pending = false;
        }
    }
    Flush();
}

CDeferredLog::Ticket CDeferredLog::Add(std::string_view title, const void* bytes, size_t length,
                                       size_t shown, bool pending) {
    if (!log_.IsActive()) {
        return 0;
    }
    std::lock_guard lock(queueLock_);
    Entry& entry = queue_.emplace_back();
    if (!spare_.empty()) {
        entry.record = std::move(spare_.back());
        spare_.pop_back();
    }
    entry.ticket = nextTicket_++;
    entry.pending = pending;
    entry.record.title.assign(title);
    const auto* first = static_cast<const uint8_t*>(bytes);
    entry.record.bytes.assign(first, first + (first != nullptr ? length : 0));
    entry.record.shown = shown;
    return entry.ticket;
}

void CDeferredLog::Settle(Ticket ticket, bool keep) {
    std::lock_guard lock(queueLock_);
    for (Entry& entry : queue_) {
        if (entry.ticket == ticket) {
            entry.pending = false;
            entry.dropped = !keep;
            return;
        }
    }
}

void CDeferredLog::Flush() {
    std::lock_guard writer(writeLock_);
    while (true) {
        Entry entry;
        {
            std::lock_guard lock(queueLock_);
            if (queue_.empty() || queue_.front().pending) {
                return;
            }
            entry = std::move(queue_.front());
            queue_.pop_front();
        }
        if (!entry.dropped) {
            log_.Write(format_(entry.record));
        }
        std::lock_guard lock(queueLock_);
        if (spare_.size() < kMaxSpareRecords) {
            spare_.push_back(std::move(entry.record));
        }
    }
}

CDeferredLogScope::CDeferredLogScope(CDeferredLog& log) : log_(log), outer_(tInnermostScope) {
    tInnermostScope = this;
}

CDeferredLogScope::~CDeferredLogScope() {
    tInnermostScope = outer_;
    log_.Flush();
}

void FlushDeferredLogs() {
    for (CDeferredLogScope* scope = tInnermostScope; scope != nullptr; scope = scope->outer_) {
        scope->log_.Flush();
    }
}
