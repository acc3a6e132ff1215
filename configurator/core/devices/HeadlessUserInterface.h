#pragma once

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devices/UserInterface.h"
#include "protocol/Connector.h"

// A user interface without windows: it records every call and answers questions and dialogs
// with preset answers. A job's progress is polled every 100 ms; its lines are printed and kept.
// For tests and for running the core without a display. Thread-safe.
class CHeadlessUserInterface : public CUserInterface {
public:
    enum class CallKind {
        kMessage,
        kQuestion,
        kInformationText,
        kTreeRefresh,
        kSaveFailure,
        kJobProgress,
        kSerialNumber,
        kEventLogParameters,
    };

    struct Call {
        CallKind kind;
        std::string caption;  // message and question caption; the path of a failed save
        std::string text;     // message, question or pane text; the reason of a failed save;
                              // the file name of a firmware progress
        int32_t objectId = -1;
        MessageIcon icon = MessageIcon::kInformation;
    };

    // Chooses the messages at which the progress presses "Отмена" (once per job).
    using CancelRule = std::function<bool(const ConnectorMessage& message)>;

    static constexpr int kPollIntervalMs = 100;
    // A job still running after this many polls is asked to stop, as a user would.
    static constexpr int kGiveUpPolls = 600;

    void ShowMessage(const std::string& caption, const std::string& text,
                     MessageIcon icon) override;
    bool AskYesNo(const std::string& caption, const std::string& text) override;
    void ShowInformationText(const std::string& text) override;
    void RefreshTreeItem(int32_t objectId) override;
    void ReportSaveFailure(const std::string& path, const std::string& reason) override;
    bool RunJobProgress(CConnector& connector, const JobProgressOptions& options) override;
    bool AskSerialNumber(std::string& number) override;
    bool AskEventLogParameters(EventLogParameters& parameters) override;

    void SetAnswer(bool yes);
    // The number the serial-number dialog is confirmed with; none: "Отмена".
    void SetSerialNumberAnswer(std::optional<std::string> number);
    // The values the event-log dialog is confirmed with; none: "Отмена".
    void SetEventLogAnswer(std::optional<EventLogParameters> parameters);
    void SetCancelRule(CancelRule rule);
    // Where progress lines are printed (null: nowhere); standard output by default.
    void SetOutput(std::FILE* output);

    std::vector<Call> GetCalls() const;
    std::vector<Call> GetCalls(CallKind kind) const;
    void ClearCalls();
    // Every message the progress took, of every job, in order.
    std::vector<ConnectorMessage> GetJobMessages() const;
    void ClearJobMessages();
    // Polls of the progress so far.
    int GetProgressPolls() const { return polls_.load(); }

private:
    void Record(Call call);
    void TakeJobMessage(const ConnectorMessage& message);

    mutable std::mutex lock_;
    std::vector<Call> calls_;
    bool answer_ = false;
    std::optional<std::string> serialNumber_;
    std::optional<EventLogParameters> eventLog_;
    CancelRule cancelRule_;
    std::FILE* output_ = stdout;
    std::vector<ConnectorMessage> jobMessages_;
    std::atomic<int> polls_{0};
};
