#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <functional>
#include <thread>

// Runs `work` on a thread of its own, as a connection job's worker sends its requests, while the
// GUI thread keeps processing events (as the program's progress dialog does).
inline void RunOnWorker(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    for (int i = 0; i < 100000 && !done; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    worker.join();
    EXPECT_TRUE(done.load());
}
