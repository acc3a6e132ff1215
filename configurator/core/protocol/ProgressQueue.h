#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

class CLogFile;

// One line of a job's progress list.
struct ConnectorMessage {
    enum Kind { kProgress = 0, kSuccess = 1, kFailure = 2 };

    int code = -1;  // device command code the line belongs to, or -1
    std::string text;
    int kind = kProgress;
};

// A job's progress lines on their way from its worker to the thread that shows them, in order,
// at most kMaxMessages at a time. While a reader is attached (the job's progress is shown) a full
// queue makes the posting thread wait until the reader has made room, so that every line is
// shown. A poster does not wait once the job is asked to stop, when no reader is attached, or once
// the reader has taken nothing for the stall limit; then the oldest step that succeeded gives way
// (a line that no failure follows, with its success), and when there is none (failures, the lines
// they belong to, the newest line) the oldest line and its results are folded into a pair of lines
// at the front that says how many rows and how many failures are not shown, from which line to
// which. Thread-safe.
class CProgressQueue {
public:
    static constexpr size_t kMaxMessages = 1000;
    // A reader that takes nothing for this long is taken as gone until it takes a line again:
    // far longer than any poll of a window, which takes lines every 100 ms.
    static constexpr std::chrono::milliseconds kDefaultStallLimit{30000};
    // The line of the pair that stands for lines not shown.
    static constexpr const char* kFoldedLine = "Пропущены строки: очередь сообщений переполнена";

    // `stop` is the job's stop flag; WakePosters after setting it. Lines that give way are
    // counted in `log`, one line each time the queue has room again.
    CProgressQueue(CLogFile& log, const std::atomic<bool>& stop) : log_(log), stop_(stop) {}

    // Queues a line; at the bound it makes room as told above.
    void Post(ConnectorMessage message);
    // The oldest line, or null when the queue is empty.
    std::unique_ptr<ConnectorMessage> Pop();
    void Clear();

    // A thread that shows the lines begins or ends taking them.
    void AttachReader();
    void DetachReader();
    // Makes a waiting poster look at the stop flag again.
    void WakePosters();
    void SetStallLimit(std::chrono::milliseconds limit);

private:
    // What made room while the queue was full, for its log line.
    struct Overflow {
        size_t gaveWay = 0;  // finished steps
        size_t folded = 0;   // steps folded into the pair
    };
    // What the folded pair stands for.
    struct Folded {
        size_t rows = 0;
        size_t failures = 0;
        std::string first;
        std::string last;
    };

    // Drops the oldest progress line that no failure follows, with its success when that comes
    // next; the newest line stays. False when there is none.
    bool DropFinishedStep();
    // Waits while a reader may still make room; true when there is room.
    bool WaitForRoom(std::unique_lock<std::mutex>& lock);
    // Folds the oldest line after the pair, with the results that follow it, into the pair;
    // false when there is none.
    bool FoldOldestLine();
    bool MayWait() const;

    CLogFile& log_;
    const std::atomic<bool>& stop_;
    std::mutex lock_;
    std::condition_variable room_;
    std::deque<std::unique_ptr<ConnectorMessage>> messages_;  // at most kMaxMessages
    // Everything below is under lock_.
    Overflow overflow_;  // since the queue last had room
    int readers_ = 0;
    bool readerStalled_ = false;  // until the reader takes a line again
    std::chrono::milliseconds stallLimit_ = kDefaultStallLimit;
    // The result of the folded pair while it is queued: always at the front, after its line
    // unless that was taken; the pair is kept up to date until its result is taken.
    ConnectorMessage* foldedResult_ = nullptr;
    Folded folded_;
};
