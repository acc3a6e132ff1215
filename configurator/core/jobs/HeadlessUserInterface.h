#pragma once

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devices/HeadlessUserInterface.h"
#include "jobs/JobUserInterface.h"
#include "protocol/Connector.h"

// A user interface without windows for the connection jobs too: it records every call and
// answers questions and dialogs with preset answers. A job's progress is polled every 100 ms;
// its lines are printed and kept. For tests and for running the core without a display.
// Thread-safe.
class CHeadlessUserInterface : public THeadlessUserInterface<CJobUserInterface> {
public:
    // Chooses the messages at which the progress presses "Отмена" (once per job).
    using CancelRule = std::function<bool(const ConnectorMessage& message)>;

    static constexpr int kPollIntervalMs = 100;
    // A job still running after this many polls is asked to stop, as a user would.
    static constexpr int kGiveUpPolls = 600;

    void RunJobProgress(CJobProgress& progress, const JobProgressOptions& options) override;
    bool AskSerialNumber(std::string& number) override;
    bool AskEventLogParameters(EventLogParameters& parameters) override;

    // The number the serial-number dialog is confirmed with; none: "Отмена".
    void SetSerialNumberAnswer(std::optional<std::string> number);
    // The values the event-log dialog is confirmed with; none: "Отмена".
    void SetEventLogAnswer(std::optional<EventLogParameters> parameters);
    void SetCancelRule(CancelRule rule);
    // Where progress lines are printed (null: nowhere); standard output by default.
    void SetOutput(std::FILE* output);

    // Every message the progress took, of every job, in order.
    std::vector<ConnectorMessage> GetJobMessages() const;
    void ClearJobMessages();
    // Polls of the progress so far.
    int GetProgressPolls() const { return polls_.load(); }

private:
    void TakeJobMessage(const ConnectorMessage& message);

    mutable std::mutex lock_;
    std::optional<std::string> serialNumber_;
    std::optional<EventLogParameters> eventLog_;
    CancelRule cancelRule_;
    std::FILE* output_ = stdout;
    std::vector<ConnectorMessage> jobMessages_;
    std::atomic<int> polls_{0};
};
