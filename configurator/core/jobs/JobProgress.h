#pragma once

#include <string>
#include <vector>

#include "protocol/Connector.h"

// What a job's progress dialog does apart from its windows: takes the connector's messages in
// order, remembers whether a failure was shown, tells when the job has ended and asks the job
// to stop. The progress dialogs and the headless user interface share it; it lives on the thread
// that runs the dialog.
class CJobProgress {
public:
    // The prefix of a failure line as the dialogs show it.
    static constexpr const char* kFailurePrefix = " - ОШИБКА: ";
    // Times "Отмена" wakes the protocol's answer wait.
    static constexpr int kStopWakeCount = 5;

    explicit CJobProgress(CConnector& connector) : connector_(connector) {}

    // The queued messages, oldest first, at most `most` of them; a failure among them marks the
    // job as failed.
    std::vector<ConnectorMessage> TakeMessages(size_t most = CConnector::kMaxQueuedMessages);
    // The job has ended when it has set the connector's device ID to -1.
    bool HasJobEnded() const { return connector_.GetDeviceId() == -1; }
    bool IsFailureShown() const { return failureShown_; }
    // The firmware upload's block counters, and whether a stop was asked for.
    int GetBlocksTotal() const { return connector_.GetFirmwareBlocksTotal(); }
    int GetCurrentBlock() const { return connector_.GetFirmwareBlockCurrent(); }
    bool IsStopRequested() const { return connector_.IsStopped(); }
    // "Отмена" while the job runs: sets the stop flag, which the job honours between its steps,
    // and wakes the protocol's answer wait so that a pending request returns at once.
    void RequestStop();

    // The text a dialog shows for a message: a failure's text after kFailurePrefix.
    static std::string GetShownText(const ConnectorMessage& message);

private:
    CConnector& connector_;
    bool failureShown_ = false;
};
