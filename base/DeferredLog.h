#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/LogFile.h"

// Lines of one log that take their place in its order at once but are formatted and written a
// little later, so that a hurried path (a request on its way out, an answer on its way to the
// waiting worker) only copies the bytes it logs. Lines are written in the order they were added,
// whichever thread adds or writes them. A line may be added as pending (its outcome not yet
// known): it holds back every later line until it is settled, kept or dropped.
class CDeferredLog {
public:
    // One line: a title and the bytes it is about. Only the bytes the line shows are kept (the
    // rest may be a secret); `length` counts them all.
    struct Record {
        std::string title;
        std::vector<uint8_t> bytes;
        size_t length = 0;
    };
    // Makes the text of a line; runs outside every lock of this object.
    using Formatter = std::string (*)(const Record& record);
    using Ticket = uint64_t;

    // The most bytes the queued lines may hold: a line keeps at most one frame or one read (64 KB),
    // and a queue holds the lines of one exchange, or of one read while a send is pending, so
    // this is far above real use. A line beyond it is dropped, and the number dropped is written
    // in its place with the next line that fits.
    static constexpr size_t kDefaultMaxQueuedBytes = size_t{4} << 20;
    // Counted for each queued line besides its title and bytes: its place in the queue.
    static constexpr size_t kLineOverhead = 128;

    CDeferredLog(CLogFile& log, Formatter format, size_t maxQueuedBytes = kDefaultMaxQueuedBytes)
        : log_(log), format_(format), maxQueuedBytes_(maxQueuedBytes) {}
    CDeferredLog(const CDeferredLog&) = delete;
    CDeferredLog& operator=(const CDeferredLog&) = delete;
    // Writes what is still queued (a pending line is dropped).
    ~CDeferredLog();

    // Queues a line about `length` bytes of which it shows the first `shown`; nothing when the
    // log is not active. Returns the line's ticket for Settle.
    Ticket Add(std::string_view title, const void* bytes, size_t length, size_t shown,
               bool pending = false);
    // Queues a line of plain text, in order with the others.
    void AddNote(std::string_view text);
    // Keeps or drops a pending line.
    void Settle(Ticket ticket, bool keep);
    // Formats and writes every queued line up to the first pending one, in order, in one write.
    void Flush();
    // The same once at least kBatchLines lines are ready; fewer stay queued.
    void FlushBatch();
    static constexpr size_t kBatchLines = 64;

private:
    static constexpr size_t kMaxSpareRecords = kBatchLines;
    // A spare record keeps its buffers only up to this size.
    static constexpr size_t kMaxSpareBytes = 65536;

    // Writes the ready lines when there are at least `atLeast` of them.
    void FlushReady(size_t atLeast);

    struct Entry {
        Ticket ticket = 0;
        bool pending = false;
        bool dropped = false;
        bool note = false;  // record.title is the whole text
        Record record;
    };

    // Room for a line of `size` bytes: false (the line is counted as dropped) when the queue is
    // full; otherwise the count of lines dropped before it is queued first. Under queueLock_.
    bool MakeRoom(size_t size);
    static size_t SizeOf(const Record& record) {
        return kLineOverhead + record.title.size() + record.bytes.size();
    }

    CLogFile& log_;
    const Formatter format_;
    const size_t maxQueuedBytes_;
    std::mutex queueLock_;     // guards the queue, its bytes, the tickets and the spare records
    std::deque<Entry> queue_;  // in the order the lines were added
    size_t queuedBytes_ = 0;
    size_t droppedLines_ = 0;    // dropped at the bound since the last count was queued
    std::vector<Record> spare_;  // written records, kept for their buffers
    Ticket nextTicket_ = 1;
    std::mutex writeLock_;  // one writer at a time, so that lines keep their order
};

// While one lives, FlushDeferredLogs() on its thread writes the lines of its log: a caller deep
// down (a channel that has just sent a request) lets the logs of the layers above it be written
// while it waits, without knowing them. Scopes nest; the destructor flushes its log. A batching
// scope (one exchange of many, such as a firmware block) writes only whole batches
// (FlushBatch); its owner writes the rest when the run of exchanges ends.
class CDeferredLogScope {
public:
    explicit CDeferredLogScope(CDeferredLog& log, bool batching = false);
    CDeferredLogScope(const CDeferredLogScope&) = delete;
    CDeferredLogScope& operator=(const CDeferredLogScope&) = delete;
    ~CDeferredLogScope();

private:
    friend void FlushDeferredLogs();
    void Flush();

    CDeferredLog& log_;
    const bool batching_;
    CDeferredLogScope* outer_;
};

// Flushes the logs of every scope open on the calling thread.
void FlushDeferredLogs();
