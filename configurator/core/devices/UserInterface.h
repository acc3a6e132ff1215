#pragma once

#include <cstdint>
#include <string>

// What the device helper asks of the user interface. The program implements it on its windows;
// tests and the headless core use CHeadlessUserInterface (jobs/HeadlessUserInterface.h). The
// connection jobs add their dialogs in CJobUserInterface (jobs/JobUserInterface.h).
//
// Thread contract. "GUI thread" is the thread that owns the windows (the program's main thread);
// "the lock" is the device helper's list lock (CDeviceHelper::CListLock). A call that arrives on
// another thread is carried to the GUI thread by the implementation. A call made while the lock
// is held must not wait for the GUI thread, which may itself be waiting for the lock: such a
// call is queued and returns at once.
//
// | method              | called on                           | lock held     | may block      |
// |---------------------|-------------------------------------|---------------|----------------|
// | ShowMessage         | GUI thread (store load, job set-up)  | sometimes     | yes (modal)    |
// | ShowMessageLater    | any thread that saves a file        | sometimes     | no (queued)    |
// | AskYesNo            | a job's worker (firmware question)  | never         | yes (modal)    |
// | ShowInformationText | GUI thread (a page tab was shown)   | never         | no             |
// | RefreshTreeItem     | the station threads                 | yes           | no (queued)    |
// | ReportSaveFailure   | any thread that saves an object     | yes           | no (queued)    |
class CUserInterface {
public:
    enum class MessageIcon { kInformation, kWarning, kError };

    virtual ~CUserInterface() = default;

    // A message box with one OK button.
    virtual void ShowMessage(const std::string& caption, const std::string& text,
                             MessageIcon icon) = 0;
    // The same box, shown once the GUI thread gets to it; the call returns at once.
    virtual void ShowMessageLater(const std::string& caption, const std::string& text,
                                  MessageIcon icon) = 0;
    // A question with the buttons Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& caption, const std::string& text) = 0;
    // The text of the information pane (the help text of the page tab just shown).
    virtual void ShowInformationText(const std::string& text) = 0;
    // The tree item of the device object with that object ID shows its current name and state
    // again. Objects are named by ID: the record may be gone by the time the tree looks.
    virtual void RefreshTreeItem(int32_t objectId) = 0;
    // A file the program rewrites could not be saved; `reason` tells why.
    virtual void ReportSaveFailure(const std::string& path, const std::string& reason) = 0;
};
