/*
 * Runs a derived class's Run on a std::thread. Start launches ThreadFunction once; it records the
 * thread's id, catches anything Run throws, and stores the exit code before clearing running_.
 * Wait joins under joinLock_, so Start and concurrent Waits do not race on the std::thread object,
 * and the destructor joins through it too.
 */
#include "base/Thread.h"

#include <cstdio>
#include <exception>
#include <system_error>

#include "base/Exception.h"

namespace SockTools::Win32 {

CThread::~CThread() {
    // A std::thread destroyed while joinable terminates the process, so it is joined here.
    Wait();
}

void CThread::Start() {
    // exchange tests and sets in one step, so of two concurrent calls only one goes on.
    if (started_.exchange(true)) {
        throw CException("CThread::Start()",
                         "Thread already running - you can only call Start() once!");
    }
    std::lock_guard<std::mutex> lock(joinLock_);
    // Set before the thread exists, so IsRunning is already true when Start returns.
    running_ = true;
    try {
        thread_ = std::thread(&CThread::ThreadFunction, this);
        // Set here as well as in ThreadFunction, so a Wait right after Start already knows the id.
        threadId_ = thread_.get_id();
    } catch (const std::system_error& e) {
        running_ = false;
        throw CWin32Exception("CThread::Start() - _beginthreadex", e.code().value());
    }
}

void CThread::Wait() {
    // Joining one's own thread would throw std::system_error, hence the early return.
    if (threadId_.load() == std::this_thread::get_id()) {
        return;  // a thread cannot wait for its own end
    }
    std::lock_guard<std::mutex> lock(joinLock_);
    if (thread_.joinable()) {
        thread_.join();
    }
}

void CThread::LogFault(const char* where, const char* what) noexcept {
    // Standard error is unbuffered: nothing here takes memory.
    std::fputs(where, stderr);
    std::fputs(": ", stderr);
    std::fputs(what, stderr);
    std::fputs("\n", stderr);
}

unsigned CThread::ThreadFunction(CThread* self) {
    if (self == nullptr) {
        return 0;
    }
    self->threadId_ = std::this_thread::get_id();
    unsigned code = kFailedExitCode;
    // An escaping exception would end the process; the thread ends with a failure code.
    try {
        code = self->Run();
    } catch (const std::exception& e) {
        LogFault("Thread ended by an exception", e.what());
    } catch (...) {
        LogFault("Thread ended by an exception", "unknown");
    }
    // The code is stored before running_ is cleared, so a caller that sees IsRunning false reads
    // the final code.
    self->exitCode_ = code;
    self->running_ = false;
    return code;
}

}  // namespace SockTools::Win32
