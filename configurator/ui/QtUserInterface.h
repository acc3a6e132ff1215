#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "jobs/JobUserInterface.h"

// The device helper's user interface on the program's windows. Calls that arrive on another
// thread are carried to the GUI thread: those that return an answer (ShowMessage, AskYesNo)
// wait for it there; the others are queued and return at once, as the thread contract of
// CUserInterface asks (RefreshTreeItem, ReportSaveFailure and ShowMessageLater come with the
// helper's lock held).
// Lives on the GUI thread; calls queued for it are dropped once it is gone.
// The job dialogs (the progress of a job, the serial number of a firmware upload, the
// parameters of an event-log download) open modally over the active window.
class CQtUserInterface : public QObject, public CJobUserInterface {
public:
    // Where the calls go; each may be left empty.
    struct Targets {
        QPointer<QWidget> owner;  // parent of the message boxes
        std::function<void(const QString&)> showInformationText;
        std::function<void(int32_t objectId)> refreshTreeItem;
    };

    CQtUserInterface() = default;

    void SetTargets(Targets targets);

    void ShowMessage(const std::string& caption, const std::string& text,
                     MessageIcon icon) override;
    void ShowMessageLater(const std::string& caption, const std::string& text,
                          MessageIcon icon) override;
    bool AskYesNo(const std::string& caption, const std::string& text) override;
    void ShowInformationText(const std::string& text) override;
    void RefreshTreeItem(int32_t objectId) override;
    void ReportSaveFailure(const std::string& path, const std::string& reason) override;

    void RunJobProgress(CJobProgress& progress, const JobProgressOptions& options) override;
    bool AskSerialNumber(std::string& number) override;
    bool AskEventLogParameters(EventLogParameters& parameters) override;

    // The message box of a failed save.
    static QString MakeSaveFailureText(const std::string& path, const std::string& reason);

private:
    // Runs `work` on the GUI thread: at once there, else queued (`wait`: and waits for it).
    void OnGuiThread(std::function<void()> work, bool wait);
    void ShowSaveFailure(const std::string& path, const std::string& reason);
    // The parent of a job dialog: the active window, else the owner.
    QWidget* GetDialogParent() const;

    Targets targets_;  // GUI thread only
    // Failed saves reported and not yet answered: one fault that many saves run into (a removal
    // saves once for every object it removes) gives one box at a time.
    std::mutex pendingLock_;
    std::set<std::pair<std::string, std::string>> pendingFailures_;  // under pendingLock_
};
