#pragma once

#include <cstdint>
#include <string>

class CConnector;

// How the progress of a connection job is shown.
struct JobProgressOptions {
    enum class Kind {
        kCommands,  // a command list or an event-log download: the list of progress lines
        kFirmware,  // a firmware upload: the file, the block counters and the last line
    };
    Kind kind = Kind::kCommands;
    // The command progress ends by itself after a job without failure lines.
    bool closeWhenDone = false;
    // The firmware file shown by the firmware progress.
    std::string fileName;
};

// What the event-log download asks the user for.
struct EventLogParameters {
    std::string fileName = "event.log";
    int maxCount = 10;
    int bank = 0;  // 0 working records, 1 service records
};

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

    // The modal progress of a connection job whose worker has started: shows the connector's
    // messages (polled every 100 ms) until the job has ended, that is until the connector's
    // device ID is -1, and the user has closed it (or, with closeWhenDone, by itself after a
    // job without failure lines). Its cancel asks the job to stop (CJobProgress::RequestStop).
    // Called on the thread that started the job; true when a failure line was shown.
    virtual bool RunJobProgress(CConnector& connector, const JobProgressOptions& options) = 0;
    // The serial-number dialog of a control panel's firmware upload; false for "Отмена".
    virtual bool AskSerialNumber(std::string& number) = 0;
    // The dialog of an event-log download, opened with the given values; false unless OK.
    virtual bool AskEventLogParameters(EventLogParameters& parameters) = 0;
};
