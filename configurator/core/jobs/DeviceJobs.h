#pragma once

#include <string>
#include <vector>

#include "IrvakPluginApi.h"

class CDeviceHelper;
class CDeviceObject;
class CJobUserInterface;

// The connection jobs of the device helper's objects: a command list, an event-log download and
// a firmware upload. Each runs on a worker thread of its own while the calling thread (the GUI
// thread) shows its progress through the user interface, and returns when the job has ended.
// Set-up failures are message boxes captioned "Ошибка". Call without the helper's lock.
class CDeviceJobs {
public:
    // Neither is owned; both must outlive this object.
    CDeviceJobs(CDeviceHelper& helper, CJobUserInterface& ui) : helper_(helper), ui_(ui) {}

    // Runs the command list against the object's transmitter; with `followUp` a transmitter's
    // configuration write or read is followed by every write or read command of its tree. True
    // when the progress showed no failure line (and for an empty list).
    bool ExecuteCommands(CDeviceObject* object, const std::vector<CommandEntry>& commands,
                         bool closeWhenDone, bool followUp);
    // Runs a transmitter's pending command list; on success the list is emptied. False for
    // anything but a transmitter with pending commands, or when the progress showed a failure.
    bool RunPendingCommands(CDeviceObject* object);
    // Asks for the download's parameters and downloads the transmitter's event log. True when
    // the user cancelled or the progress showed no failure line.
    bool DownloadEventLog(CDeviceObject* object, bool closeWhenDone);
    // Uploads a firmware file into the object's device (a control panel's serial number is
    // asked first). False when the job could not start.
    bool UploadFirmware(CDeviceObject* object, const std::string& path, bool continuous);

private:
    CDeviceHelper& helper_;
    CJobUserInterface& ui_;
};
