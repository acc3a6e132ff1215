#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "WaitLimit.h"

// Runs `work` on a thread of its own, as a connection job's worker sends its requests, while the
// GUI thread keeps processing events (as the program's progress dialog does).
inline void RunOnWorker(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + testsupport::kWaitLimit;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_TRUE(done.load()) << "the worker did not end in time";
    worker.join();
}
