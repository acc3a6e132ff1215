/*
 * Keeps an ordered queue of log lines under one lock and writes its ready front under a second
 * lock, formatting outside both so that adders never wait on the file. A byte budget bounds the
 * queue; lines over it are counted and later stand in the log as one count note. A pending line
 * holds the front until Settle, and written records go to a spare list for reuse. Scopes form a
 * per-thread stack through tInnermostScope and outer_, which FlushDeferredLogs walks from the
 * innermost outwards.
 */
#include "base/DeferredLog.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

// The head of the calling thread's stack of open scopes; each scope links to the one opened before
// it.
thread_local CDeferredLogScope* tInnermostScope = nullptr;

}  // namespace

// The overhead charged for each line must cover a record's own footprint, with some slack.
static_assert(sizeof(CDeferredLog::Record) + 16 <= CDeferredLog::kLineOverhead);

CDeferredLog::~CDeferredLog() {
    {
        std::lock_guard lock(queueLock_);
        for (Entry& entry : queue_) {
            // Flush stops at a pending line, so each one is turned into a dropped one; otherwise
            // it and every line after it would stay unwritten.
            entry.dropped = entry.dropped || entry.pending;
            entry.pending = false;
        }
    }
    Flush();
}

CDeferredLog::Ticket CDeferredLog::Add(std::string_view title, const void* bytes, size_t length,
                                       size_t shown, bool pending) {
    if (!log_.IsActive()) {
        // Ticket 0 is never issued, because nextTicket_ starts at 1, so Settle(0) finds no line.
        return 0;
    }
    const size_t shownBytes = bytes != nullptr ? std::min(length, shown) : 0;
    std::lock_guard lock(queueLock_);
    if (!MakeRoom(kLineOverhead + title.size() + shownBytes)) {
        return 0;
    }
    Entry& entry = queue_.emplace_back();
    // A spare record brings the buffers of an earlier line, and assign reuses their capacity.
    if (!spare_.empty()) {
        entry.record = std::move(spare_.back());
        spare_.pop_back();
    }
    entry.ticket = nextTicket_++;
    entry.pending = pending;
    entry.record.title.assign(title);
    const auto* first = static_cast<const uint8_t*>(bytes);
    entry.record.bytes.assign(first, first + shownBytes);
    entry.record.length = length;
    queuedBytes_ += SizeOf(entry.record);
    return entry.ticket;
}

void CDeferredLog::AddNote(std::string_view text) {
    if (!log_.IsActive()) {
        return;
    }
    std::lock_guard lock(queueLock_);
    if (!MakeRoom(kLineOverhead + text.size())) {
        return;
    }
    Entry& entry = queue_.emplace_back();
    entry.ticket = nextTicket_++;
    entry.note = true;
    entry.record.title.assign(text);
    queuedBytes_ += SizeOf(entry.record);
}

bool CDeferredLog::MakeRoom(size_t size) {
    if (queuedBytes_ + size > maxQueuedBytes_) {
        ++droppedLines_;
        return false;
    }
    // The count note is queued ahead of the line that now fits, so it stands in the log where the
    // lines went missing.
    if (droppedLines_ > 0) {
        Entry& count = queue_.emplace_back();
        count.ticket = nextTicket_++;
        count.note = true;
        count.record.title = std::to_string(droppedLines_) +
                             " log lines dropped: more came than the log could keep up with";
        droppedLines_ = 0;
        queuedBytes_ += SizeOf(count.record);
    }
    return true;
}

void CDeferredLog::Settle(Ticket ticket, bool keep) {
    std::lock_guard lock(queueLock_);
    for (Entry& entry : queue_) {
        // A ticket no longer queued, because it was written or refused, is ignored.
        if (entry.ticket == ticket) {
            entry.pending = false;
            entry.dropped = !keep;
            return;
        }
    }
}

void CDeferredLog::Flush() {
    FlushReady(1);
}

void CDeferredLog::FlushBatch() {
    FlushReady(kBatchLines);
}

void CDeferredLog::FlushReady(size_t atLeast) {
    // Held through formatting and writing, so a second flusher cannot write later lines before
    // this flush writes its own.
    std::lock_guard writer(writeLock_);
    std::vector<Entry> ready;
    {
        std::lock_guard lock(queueLock_);
        size_t count = 0;
        // Only the prefix up to the first pending line is ready; with atLeast 64 and 10 ready
        // lines, nothing is written.
        while (count < queue_.size() && !queue_[count].pending) {
            ++count;
        }
        if (count == 0 || count < atLeast) {
            return;
        }
        ready.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            queuedBytes_ -= SizeOf(queue_.front().record);
            ready.push_back(std::move(queue_.front()));
            queue_.pop_front();
        }
        // A dropped count with no later line to carry it would wait; MakeRoom(0) queues it now and
        // it is taken at once.
        if (queue_.empty() && droppedLines_ > 0 && MakeRoom(0)) {
            queuedBytes_ -= SizeOf(queue_.front().record);
            ready.push_back(std::move(queue_.front()));
            queue_.pop_front();
        }
    }
    std::vector<std::string> lines;
    lines.reserve(ready.size());
    for (Entry& entry : ready) {
        // A note is written as its raw text and a dropped line not at all; format_ runs with the
        // queue lock released.
        if (entry.note) {
            lines.push_back(std::move(entry.record.title));
        } else if (!entry.dropped) {
            lines.push_back(format_(entry.record));
        }
    }
    if (!lines.empty()) {
        log_.WriteLines(lines);
    }
    std::lock_guard lock(queueLock_);
    for (Entry& entry : ready) {
        // Records return to spare only within the count and size caps, so one huge line does not
        // keep its buffers.
        if (spare_.size() < kMaxSpareRecords &&
            entry.record.bytes.capacity() + entry.record.title.capacity() <= kMaxSpareBytes) {
            spare_.push_back(std::move(entry.record));
        }
    }
}

CDeferredLogScope::CDeferredLogScope(CDeferredLog& log, bool batching)
    : log_(log), batching_(batching), outer_(tInnermostScope) {
    tInnermostScope = this;
}

CDeferredLogScope::~CDeferredLogScope() {
    // Unlinks before flushing, which assumes scopes close in the reverse order of opening.
    tInnermostScope = outer_;
    Flush();
}

void CDeferredLogScope::Flush() {
    if (batching_) {
        log_.FlushBatch();
    } else {
        log_.Flush();
    }
}

void FlushDeferredLogs() {
    for (CDeferredLogScope* scope = tInnermostScope; scope != nullptr; scope = scope->outer_) {
        scope->Flush();
    }
}
