/*
 * Records each user-interface call as a Call in calls_ instead of showing anything, and answers
 * every yes/no question with the answer SetAnswer last set. All shared state sits behind lock_, so
 * calls may arrive from any thread while a test reads them. Tests read the record back with
 * GetCalls, whole or filtered by kind, and empty it with ClearCalls.
 */
#include "devices/HeadlessUserInterface.h"

#include <utility>

void CHeadlessUserInterface::ShowMessage(const std::string& caption, const std::string& text,
                                         MessageIcon icon) {
    Record(Call{CallKind::kMessage, caption, text, -1, icon});
}

bool CHeadlessUserInterface::AskYesNo(const std::string& caption, const std::string& text) {
    // The question is recorded before the answer is read. Record has already let go of lock_ by
    // the time the lock below is taken, which matters because std::mutex is not recursive.
    Record(Call{CallKind::kQuestion, caption, text});
    std::lock_guard lock(lock_);
    return answer_;
}

void CHeadlessUserInterface::ShowInformationText(const std::string& text) {
    Record(Call{CallKind::kInformationText, {}, text});
}

void CHeadlessUserInterface::RefreshTreeItem(int32_t objectId) {
    Record(Call{CallKind::kTreeRefresh, {}, {}, objectId});
}

void CHeadlessUserInterface::ReportSaveFailure(const std::string& path, const std::string& reason) {
    Record(Call{CallKind::kSaveFailure, path, reason});
}

void CHeadlessUserInterface::SetAnswer(bool yes) {
    std::lock_guard lock(lock_);
    answer_ = yes;
}

std::vector<CHeadlessUserInterface::Call> CHeadlessUserInterface::GetCalls() const {
    std::lock_guard lock(lock_);
    return calls_;
}

std::vector<CHeadlessUserInterface::Call> CHeadlessUserInterface::GetCalls(CallKind kind) const {
    // The matching calls are copied while the lock is held, so the result is a snapshot.
    std::vector<Call> selected;
    std::lock_guard lock(lock_);
    for (const Call& call : calls_) {
        if (call.kind == kind) {
            selected.push_back(call);
        }
    }
    return selected;
}

void CHeadlessUserInterface::ClearCalls() {
    std::lock_guard lock(lock_);
    calls_.clear();
}

void CHeadlessUserInterface::Record(Call call) {
    std::lock_guard lock(lock_);
    calls_.push_back(std::move(call));
}
