/*
 * Implements the job side of a windowless user interface. RunJobProgress polls a job's progress on
 * the calling thread and passes each message to TakeJobMessage, which keeps it and, when an output
 * is set, prints it. The progress is asked to stop once, either by the cancel rule or after the
 * poll limit. The Ask methods record the call and return answers preset by the Set methods; with
 * no answer set they return false. Shared state sits behind lock_, and the poll count is atomic.
 */
#include "jobs/HeadlessUserInterface.h"

#include <chrono>
#include <thread>
#include <utility>

#include "jobs/JobProgress.h"

void CHeadlessUserInterface::RunJobProgress(CJobProgress& progress,
                                            const JobProgressOptions& options) {
    Record(Call{CallKind::kJobProgress, {}, options.fileName});
    CancelRule rule;
    {
        std::lock_guard lock(lock_);
        // Copied under the lock so that a SetCancelRule during the job does not change the rule
        // this job uses.
        rule = cancelRule_;
    }
    bool stopRequested = false;
    // With 600 polls of 100 ms, a stop is requested after about a minute. Polling then goes on
    // until the job reports its end.
    for (int poll = 1;; ++poll) {
        ++polls_;
        // Read before the messages are taken: a job posts its last line before it ends.
        const bool ended = progress.HasJobEnded();
        for (const ConnectorMessage& message : progress.TakeMessages()) {
            TakeJobMessage(message);
            // The rule is not consulted once the job has ended or a stop was already requested, so
            // the stop is pressed at most once.
            if (!stopRequested && !ended && rule && rule(message)) {
                progress.RequestStop();
                stopRequested = true;
            }
        }
        if (ended) {
            break;
        }
        if (!stopRequested && poll >= kGiveUpPolls) {
            progress.RequestStop();
            stopRequested = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollIntervalMs));
    }
}

void CHeadlessUserInterface::TakeJobMessage(const ConnectorMessage& message) {
    std::lock_guard lock(lock_);
    jobMessages_.push_back(message);
    if (output_ != nullptr) {
        // As the dialog shows it: a progress line opens a row, a result follows in its column.
        const char* indent = message.kind == ConnectorMessage::kProgress ? "" : "\t";
        std::fprintf(output_, "%s%s\n", indent, CJobProgress::GetShownText(message).c_str());
        std::fflush(output_);
    }
}

bool CHeadlessUserInterface::AskSerialNumber(std::string& number) {
    // The call is recorded with the number as passed in, before the preset answer replaces it.
    Record(Call{CallKind::kSerialNumber, {}, number});
    std::lock_guard lock(lock_);
    // No preset answer behaves like "Отмена": false, and `number` stays unchanged.
    if (!serialNumber_) {
        return false;
    }
    number = *serialNumber_;
    return true;
}

bool CHeadlessUserInterface::AskEventLogParameters(EventLogParameters& parameters) {
    Record(Call{CallKind::kEventLogParameters, {}, parameters.fileName});
    std::lock_guard lock(lock_);
    if (!eventLog_) {
        return false;
    }
    parameters = *eventLog_;
    return true;
}

void CHeadlessUserInterface::SetSerialNumberAnswer(std::optional<std::string> number) {
    std::lock_guard lock(lock_);
    serialNumber_ = std::move(number);
}

void CHeadlessUserInterface::SetEventLogAnswer(std::optional<EventLogParameters> parameters) {
    std::lock_guard lock(lock_);
    eventLog_ = std::move(parameters);
}

void CHeadlessUserInterface::SetCancelRule(CancelRule rule) {
    std::lock_guard lock(lock_);
    cancelRule_ = std::move(rule);
}

void CHeadlessUserInterface::SetOutput(std::FILE* output) {
    std::lock_guard lock(lock_);
    output_ = output;
}

std::vector<ConnectorMessage> CHeadlessUserInterface::GetJobMessages() const {
    std::lock_guard lock(lock_);
    return jobMessages_;
}

void CHeadlessUserInterface::ClearJobMessages() {
    std::lock_guard lock(lock_);
    jobMessages_.clear();
}

