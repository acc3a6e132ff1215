#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "devices/UserInterface.h"

// The calls a user interface without windows records, and the answer it gives to questions.
// Thread-safe.
class CUserInterfaceRecorder {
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
        CUserInterface::MessageIcon icon = CUserInterface::MessageIcon::kInformation;
    };

    // The answer to every yes/no question (No at first).
    void SetAnswer(bool yes) {
        std::lock_guard lock(lock_);
        answer_ = yes;
    }
    std::vector<Call> GetCalls() const {
        std::lock_guard lock(lock_);
        return calls_;
    }
    std::vector<Call> GetCalls(CallKind kind) const {
        std::vector<Call> selected;
        std::lock_guard lock(lock_);
        for (const Call& call : calls_) {
            if (call.kind == kind) {
                selected.push_back(call);
            }
        }
        return selected;
    }
    void ClearCalls() {
        std::lock_guard lock(lock_);
        calls_.clear();
    }

protected:
    void Record(Call call) {
        std::lock_guard lock(lock_);
        calls_.push_back(std::move(call));
    }
    bool GetAnswer() const {
        std::lock_guard lock(lock_);
        return answer_;
    }

private:
    mutable std::mutex lock_;
    std::vector<Call> calls_;
    bool answer_ = false;
};

// The device helper's user interface without windows, over any interface derived from
// CUserInterface: it records every call and answers questions with the preset answer. The
// connection jobs' headless user interface (jobs/HeadlessUserInterface.h) builds on it.
template <class Interface>
class THeadlessUserInterface : public Interface, public CUserInterfaceRecorder {
public:
    using MessageIcon = CUserInterface::MessageIcon;

    void ShowMessage(const std::string& caption, const std::string& text,
                     MessageIcon icon) override {
        Record(Call{CallKind::kMessage, caption, text, -1, icon});
    }
    void ShowMessageLater(const std::string& caption, const std::string& text,
                          MessageIcon icon) override {
        Record(Call{CallKind::kMessage, caption, text, -1, icon});
    }
    bool AskYesNo(const std::string& caption, const std::string& text) override {
        Record(Call{CallKind::kQuestion, caption, text});
        return GetAnswer();
    }
    void ShowInformationText(const std::string& text) override {
        Record(Call{CallKind::kInformationText, {}, text});
    }
    void RefreshTreeItem(int32_t objectId) override {
        Record(Call{CallKind::kTreeRefresh, {}, {}, objectId});
    }
    void ReportSaveFailure(const std::string& path, const std::string& reason) override {
        Record(Call{CallKind::kSaveFailure, path, reason});
    }
};

using CHeadlessDeviceUserInterface = THeadlessUserInterface<CUserInterface>;
