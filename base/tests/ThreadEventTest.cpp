/*
 * Tests the threading primitives: CThread start, wait, exit code and handling of an uncaught
 * exception; event signalling and timeouts; CEventFd; the message a CWin32Exception builds from an
 * errno; and CNodeList. The two thread subclasses block or throw in Run, so each test controls how
 * its thread ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "WaitLimit.h"
#include "base/Event.h"
#include "base/Exception.h"
#include "base/NodeList.h"
#include "base/Thread.h"

using namespace SockTools;
using namespace SockTools::Win32;

namespace {

// Run blocks until release is set, so the test decides when the thread ends, and returns runs +
// 40: an exit code of 41 means Run ran once.
class CountingThread : public CThread {
public:
    // Waiting here keeps runs and release alive for as long as Run can use them.
    ~CountingThread() override { Wait(); }
    std::atomic<int> runs{0};
    CManualResetEvent release{false};

protected:
    unsigned Run() override {
        release.Wait(kInfinite);
        return static_cast<unsigned>(++runs) + 40;
    }
};

TEST(Thread, SecondStartThrowsItsMessage) {
    CountingThread thread;
    thread.Start();
    try {
        // The first thread is still blocked on release, so this Start finds it running and throws.
        thread.Start();
        FAIL() << "no exception";
    } catch (const CException& e) {
        EXPECT_EQ(e.GetWhere(), "CThread::Start()");
        EXPECT_EQ(e.GetMessage(), "Thread already running - you can only call Start() once!");
    }
    // Without this Set, the Wait below would not return, since Run waits with kInfinite.
    thread.release.Set();
    thread.Wait();
    EXPECT_EQ(thread.runs, 1);
    EXPECT_EQ(thread.GetExitCode(), 41u);
    EXPECT_FALSE(thread.IsRunning());
}

// A thread whose body throws what it does not deal with.
class ThrowingThread : public CThread {
public:
    explicit ThrowingThread(bool standard) : standard_(standard) {}
    ~ThrowingThread() override { Wait(); }

protected:
    // standard_ chooses between a std::runtime_error, whose what() text is logged, and an int,
    // which is logged as "unknown".
    unsigned Run() override {
        if (standard_) {
            throw std::runtime_error("the reader's buffer is gone");
        }
        throw 7;
    }

private:
    const bool standard_;
};

// An exception that ends a thread does not end the process and is never silent: the thread
// ends with the failure code, and a line on the standard error tells why.
TEST(Thread, AnExceptionThatEndsTheThreadIsLogged) {
    const struct {
        bool standard;
        const char* line;
    } cases[] = {
        {true, "Thread ended by an exception: the reader's buffer is gone\n"},
        {false, "Thread ended by an exception: unknown\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ThrowingThread thread(c.standard);
        // Capture starts before Start and is read after Wait, so the thread's line is caught
        // whole.
        testing::internal::CaptureStderr();
        thread.Start();
        thread.Wait();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
        EXPECT_EQ(thread.GetExitCode(), CThread::kFailedExitCode);
        EXPECT_FALSE(thread.IsRunning());
    }
}

// Wait on a thread that was never started returns at once, and Run never runs.
TEST(Thread, WaitWithoutStartReturns) {
    CountingThread thread;
    thread.Wait();
    EXPECT_EQ(thread.runs, 0);
}

TEST(Event, WaitZeroOnUnsignalledReturnsAtOnce) {
    CEvent event(false, false);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(event.Wait(0));
    // kWaitLimit is the upper bound taken for returning at once.
    EXPECT_LT(std::chrono::steady_clock::now() - start, testsupport::kWaitLimit);
}

TEST(Event, ManualResetStaysSetUntilReset) {
    CManualResetEvent event(false);
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(0));
    event.Reset();
    EXPECT_FALSE(event.Wait(0));
}

TEST(Event, AutoResetReleasesOneWaiter) {
    CEvent event(false, false);
    std::atomic<int> released{0};
    // The one not released waits this out.
    std::thread a([&] { released += event.Wait(testsupport::kDeviceAnswerMs) ? 1 : 0; });
    std::thread b([&] { released += event.Wait(testsupport::kDeviceAnswerMs) ? 1 : 0; });
    // The pause lets both threads reach their Wait before the single Set.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    event.Set();
    a.join();
    b.join();
    EXPECT_EQ(released, 1);
    // Releasing the one waiter left the event unsignalled.
    EXPECT_FALSE(event.Wait(0));
}

TEST(Event, WaitTimesOut) {
    CEvent event(true, false);
    auto start = std::chrono::steady_clock::now();
    // The wait must last its full 30 ms before reporting false.
    EXPECT_FALSE(event.Wait(30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(EventFd, PollableManualReset) {
    CEventFd event;
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    // Setting twice and then waiting twice shows that Set does not count and Wait does not consume
    // the signal.
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(0));
    event.Reset();
    EXPECT_FALSE(event.Wait(0));
    // A Set from another thread wakes the pending Wait within its 2000 ms.
    std::thread setter([&] { event.Set(); });
    EXPECT_TRUE(event.Wait(2000));
    setter.join();
}

TEST(Exception, Win32ExceptionCarriesErrnoText) {
    CWin32Exception e("CEvent::Set()", ENOENT);
    EXPECT_EQ(e.GetErrorCode(), ENOENT);
    // The message is the user's Russian reason for the code, and what() joins the place and the
    // message with ": ".
    EXPECT_EQ(e.GetMessage(), "нет такого файла или папки");
    EXPECT_STREQ(e.what(), "CEvent::Set(): нет такого файла или папки");
}

TEST(NodeList, PushPopAndRemove) {
    CNodeList list;
    EXPECT_EQ(list.PopFront(), nullptr);
    EXPECT_EQ(list.GetCount(), 0);

    // The nodes live on the stack and the list only links them; three PushFront calls leave the
    // order a, b, c.
    CNodeList::Node a, b, c;
    list.PushFront(&c);
    list.PushFront(&b);
    list.PushFront(&a);
    EXPECT_EQ(list.GetCount(), 3);
    // Remove returns the list the node was in, and nullptr once it is in none.
    EXPECT_EQ(b.Remove(), &list);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetHead(), &a);
    EXPECT_EQ(a.GetNext(), &c);
    EXPECT_EQ(b.Remove(), nullptr);  // in no list: nothing happens

    EXPECT_EQ(a.Remove(), &list);  // the head
    EXPECT_EQ(list.GetHead(), &c);
    EXPECT_EQ(list.PopFront(), &c);
    // PopFront detaches the node, so it no longer names a list.
    EXPECT_EQ(c.GetList(), nullptr);
    EXPECT_TRUE(list.IsEmpty());
}

}  // namespace
