#pragma once

#include <string>

#include "devices/UserInterface.h"

class CJobProgress;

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

// The dialogs of the connection jobs, on top of what the device helper asks. Every method is
// called on the GUI thread, without the device helper's lock, and blocks (it is modal):
//
// | method                | called by                      |
// |-----------------------|--------------------------------|
// | RunJobProgress        | a job's set-up, after its worker has started |
// | AskSerialNumber       | a control panel's firmware upload, before it starts |
// | AskEventLogParameters | an event-log download, before it starts |
class CJobUserInterface : public CUserInterface {
public:
    // The modal progress of a connection job whose worker has started: shows the job's
    // messages (polled every 100 ms through `progress`) until the job has ended and the user
    // has closed it (or, with closeWhenDone, by itself after a job without failure lines). Its
    // cancel asks the job to stop (CJobProgress::RequestStop). Whether a failure line was
    // shown is what `progress` remembers.
    virtual void RunJobProgress(CJobProgress& progress, const JobProgressOptions& options) = 0;
    // The serial-number dialog of a control panel's firmware upload; false for "Отмена".
    virtual bool AskSerialNumber(std::string& number) = 0;
    // The dialog of an event-log download, opened with the given values; false unless OK.
    virtual bool AskEventLogParameters(EventLogParameters& parameters) = 0;
};
