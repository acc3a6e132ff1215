#pragma once

#include <string>
#include <vector>

#include "IrvakPluginApi.h"
#include "jobs/DeviceJobs.h"

class CDeviceObject;

// The device jobs the tree's context menu starts. The program runs them through the device
// helper's jobs; tests may put a recorder in their place where no device is needed.
class CDeviceJobRunner {
public:
    virtual ~CDeviceJobRunner() = default;

    virtual bool ExecuteCommands(CDeviceObject* object, const std::vector<CommandEntry>& commands,
                                 bool closeWhenDone, bool followUp) = 0;
    virtual bool RunPendingCommands(CDeviceObject* transmitter) = 0;
    virtual bool DownloadEventLog(CDeviceObject* transmitter) = 0;
    virtual bool UploadFirmware(CDeviceObject* object, const std::string& path,
                                bool continuous) = 0;
};

// The jobs of the device helper (CDeviceJobs).
class CHelperJobRunner : public CDeviceJobRunner {
public:
    CHelperJobRunner(CDeviceHelper& helper, CJobUserInterface& ui) : jobs_(helper, ui) {}

    bool ExecuteCommands(CDeviceObject* object, const std::vector<CommandEntry>& commands,
                         bool closeWhenDone, bool followUp) override {
        return jobs_.ExecuteCommands(object, commands, closeWhenDone, followUp);
    }
    bool RunPendingCommands(CDeviceObject* transmitter) override {
        return jobs_.RunPendingCommands(transmitter);
    }
    bool DownloadEventLog(CDeviceObject* transmitter) override {
        return jobs_.DownloadEventLog(transmitter, false);
    }
    bool UploadFirmware(CDeviceObject* object, const std::string& path, bool continuous) override {
        return jobs_.UploadFirmware(object, path, continuous);
    }

private:
    CDeviceJobs jobs_;
};
