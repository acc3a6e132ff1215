#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "devices/UserInterface.h"

// A user interface without windows: it records every call and answers questions with a preset
// answer. For tests and for running the core without a display. Thread-safe.
class CHeadlessUserInterface : public CUserInterface {
public:
    enum class CallKind { kMessage, kQuestion, kInformationText, kTreeRefresh, kSaveFailure };

    struct Call {
        CallKind kind;
        std::string caption;  // message and question caption; the path of a failed save
        std::string text;     // message, question or pane text; the reason of a failed save
        int32_t objectId = -1;
        MessageIcon icon = MessageIcon::kInformation;
    };

    void ShowMessage(const std::string& caption, const std::string& text,
                     MessageIcon icon) override;
    bool AskYesNo(const std::string& caption, const std::string& text) override;
    void ShowInformationText(const std::string& text) override;
    void RefreshTreeItem(int32_t objectId) override;
    void ReportSaveFailure(const std::string& path, const std::string& reason) override;

    void SetAnswer(bool yes);
    std::vector<Call> GetCalls() const;
    std::vector<Call> GetCalls(CallKind kind) const;
    void ClearCalls();

private:
    void Record(Call call);

    mutable std::mutex lock_;
    std::vector<Call> calls_;
    bool answer_ = false;
};
