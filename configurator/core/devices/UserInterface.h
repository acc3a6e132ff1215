#pragma once

#include <cstdint>
#include <string>

// What the core asks of the user interface. The program implements it on its windows; tests use
// CHeadlessUserInterface. Calls may come from any thread (a connection job's worker, a station
// thread): an implementation carries them to its own thread.
class CUserInterface {
public:
    enum class MessageIcon { kInformation, kWarning, kError };

    virtual ~CUserInterface() = default;

    // A message box with one OK button.
    virtual void ShowMessage(const std::string& caption, const std::string& text,
                             MessageIcon icon) = 0;
    // A question with the buttons Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& caption, const std::string& text) = 0;
    // The text of the information pane (the help text of the page tab just shown).
    virtual void ShowInformationText(const std::string& text) = 0;
    // The tree item of a device object shows its current name and state again.
    virtual void RefreshTreeItem(int32_t objectId) = 0;
    // A file the program rewrites could not be saved; `reason` tells why.
    virtual void ReportSaveFailure(const std::string& path, const std::string& reason) = 0;
};
