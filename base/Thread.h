#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace SockTools::Win32 {

// Base of every worker and reader thread. A derived class implements Run; its owner starts the
// thread once, asks it to stop through the class's own means (a flag, an event, a closed
// descriptor) and waits for it. No thread is ever killed. A derived class whose Run may still be
// running must call Wait in its own destructor; the base destructor waits as a last resort.
class CThread {
public:
    // Exit code of a thread whose Run ended by an exception. Every Run deals with what it may
    // throw itself; one that escapes all the same ends the thread with this code and is logged
    // (LogFault), never silently.
    static constexpr unsigned kFailedExitCode = 0xFFFFFFFFu;

    CThread() = default;
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;
    virtual ~CThread();

    // Starts the thread; throws CException when it was started before and CWin32Exception when
    // the system cannot start it.
    void Start();
    // Waits without time limit until the thread has ended; returns at once when it never ran
    // or when called on the thread itself.
    void Wait();
    bool IsStarted() const { return started_; }
    bool IsRunning() const { return running_; }
    unsigned GetExitCode() const { return exitCode_; }

    // Writes "<where>: <what>" as a line to the standard error, without taking memory: what a
    // thread gave up when memory ran out, or why it ended by an exception. For the threads that
    // have no log of their own, and for when writing a log would need memory.
    static void LogFault(const char* where, const char* what) noexcept;

protected:
    virtual unsigned Run() = 0;

private:
    static unsigned ThreadFunction(CThread* self);

    std::thread thread_;
    std::mutex joinLock_;
    std::atomic<bool> started_{false};
    std::atomic<bool> running_{false};
    std::atomic<unsigned> exitCode_{0};
    std::atomic<std::thread::id> threadId_{};
};

}  // namespace SockTools::Win32
