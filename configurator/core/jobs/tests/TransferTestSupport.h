#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ChannelTestSupport.h"
#include "JobRunner.h"
#include "WaitLimit.h"
#include "base/Thread.h"
#include "jobs/SimpleCommand.h"
#include "jobs/TransferJobHost.h"
#include "protocol/Connector.h"

// The program around a transfer job, headless: the job's connector, commands with a time-out,
// and scripted answers to its questions (No once the script ends), which it records.
class CTestJobHost : public CTransferJobHost {
public:
    explicit CTestJobHost(CConnector& connector, int timeoutMs = testsupport::kDeviceAnswerMs)
        : connector_(connector), timeoutMs_(timeoutMs) {}

    CConnector& GetConnector() override { return connector_; }
    bool RunSimpleCommand(int code, std::span<const uint8_t> request, std::span<uint8_t> answer,
                          size_t& answerLength) override {
        return ::RunSimpleCommand(connector_, timeoutMs_, code, request, answer, answerLength);
    }
    bool AskYesNo(const std::string& caption, const std::string& text) override {
        std::lock_guard<std::mutex> lock(lock_);
        questions_.push_back(caption + "|" + text);
        if (answers_.empty()) {
            return false;
        }
        bool answer = answers_.front();
        answers_.erase(answers_.begin());
        return answer;
    }

    void SetAnswers(std::vector<bool> answers) {
        std::lock_guard<std::mutex> lock(lock_);
        answers_ = std::move(answers);
    }
    std::vector<std::string> GetQuestions() const {
        std::lock_guard<std::mutex> lock(lock_);
        return questions_;
    }

private:
    CConnector& connector_;
    const int timeoutMs_;
    mutable std::mutex lock_;
    std::vector<bool> answers_;
    std::vector<std::string> questions_;
};

// Runs a job's worker as the progress dialog does: starts it and waits until the connector's
// device ID is -1 and the worker has ended. A job that does not end in time is stopped as the
// dialog's cancel button would stop it, and the test fails.
inline void RunJob(SockTools::Win32::CThread& job, CConnector& connector,
                   int limitMs = testsupport::kWaitLimitMs) {
    job.Start();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (job.IsRunning() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (job.IsRunning()) {
        ADD_FAILURE() << "the job did not end in time";
        CancelJob(connector);
    }
    job.Wait();
    EXPECT_EQ(connector.GetDeviceId(), -1) << "every job ends with device ID -1";
}

// Presses the progress dialog's cancel button every few milliseconds while it lives (the job's
// opening clears a stop flag set before it), from the moment `begun` holds: a stop that comes
// while the connection opens ends the opening instead.
class StopRepeatedly {
public:
    explicit StopRepeatedly(
        CConnector& connector, std::function<bool()> begun = [] { return true; })
        : thread_([this, &connector, begun = std::move(begun)] {
              for (int i = 0; i < testsupport::kWaitLimitMs / 5 && !done_; ++i) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
                  if (begun()) {
                      connector.SetStop(true);
                  }
              }
          }) {}
    ~StopRepeatedly() {
        done_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Only the lines of one kind (as TakeLines writes them).
inline std::vector<std::string> LinesOfKind(const std::vector<std::string>& lines, int kind) {
    std::vector<std::string> result;
    const std::string prefix = std::to_string(kind) + "|";
    for (const std::string& line : lines) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            result.push_back(line);
        }
    }
    return result;
}
