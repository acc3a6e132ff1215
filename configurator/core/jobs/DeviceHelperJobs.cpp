// The device helper's connection jobs: a command list, an event-log download, a firmware upload.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "base/CodeTables.h"
#include "base/Config.h"
#include "devices/DeviceHelper.h"
#include "jobs/CommandProcessor.h"
#include "jobs/FirmwareFile.h"
#include "jobs/JobSetup.h"
#include "jobs/TransferJobs.h"

// A null object fails, and an empty list succeeds without touching a channel. Finding the target
// or choosing the channel failing returns false. The result is the inverse of setup.Run's value.
bool CDeviceHelper::ExecuteCommands(CDeviceObject* object,
                                    const std::vector<CommandEntry>& commands, bool closeWhenDone,
                                    bool followUp) {
    if (object == nullptr) {
        return false;
    }
    if (commands.empty()) {
        return true;
    }
    CJobSetup setup(*this, JobKind::kCommands);
    JobTarget target;
    if (!setup.FindTarget(object, std::nullopt, target) || !setup.ChooseChannel(target)) {
        return false;
    }
    // The processor keeps its own copy of the list and drops entries from it, so the caller's list
    // stays as it was.
    CCommandProcessor processor(*this, commands, followUp);
    setup.PrepareSession(target);
    return !setup.Run(processor, {JobProgressOptions::Kind::kCommands, closeWhenDone, {}});
}

bool CDeviceHelper::DownloadEventLog(CDeviceObject* object, bool closeWhenDone) {
    if (object == nullptr) {
        return false;
    }
    EventLogParameters parameters;
    // Cancelling the parameter dialog returns true: nothing is done and nothing failed.
    if (!ui_.AskEventLogParameters(parameters)) {
        return true;
    }
    CJobSetup setup(*this, JobKind::kEventLog);
    JobTarget target;
    if (!setup.FindTarget(object, std::nullopt, target) || !setup.ChooseChannel(target)) {
        return false;
    }
    std::unique_ptr<SockTools::Win32::CThread> worker = CreateEventLogWorker(*this, parameters);
    if (!worker) {
        return false;
    }
    setup.PrepareSession(target);
    return !setup.Run(*worker, {JobProgressOptions::Kind::kCommands, closeWhenDone, {}});
}

bool CDeviceHelper::UploadFirmware(CDeviceObject* object, const std::string& path,
                                   bool continuous) {
    if (object == nullptr) {
        return false;
    }
    // Only control panels ask for a serial number; cancelling that prompt returns true.
    const bool controlPanel = object->GetKind() == kDeviceKindPkp;
    std::optional<int32_t> serialNumber;
    if (controlPanel) {
        std::string number;
        if (!ui_.AskSerialNumber(number)) {
            return true;
        }
        serialNumber = LeadingInt(number);
    }
    CJobSetup setup(*this, JobKind::kFirmware);
    JobTarget target;
    FirmwareJob job;
    // A file that cannot be used is refused before the channel is touched.
    if (!setup.FindTarget(object, serialNumber, target) || !ReadFirmwareFile(path, job.data) ||
        !setup.ChooseChannel(target)) {
        return false;
    }
    job.path = path;
    job.continuous = continuous;
    // The transport depends on the chosen channel's name and whether the target is a control
    // panel. softProtocol is read before job is moved into the worker.
    job.transport = ChooseFirmwareTransport(setup.GetChannelName(), controlPanel);
    const bool softProtocol = job.transport.softProtocol;
    std::unique_ptr<SockTools::Win32::CThread> worker = CreateFirmwareWorker(*this, std::move(job));
    if (!worker) {
        return false;
    }
    setup.PrepareSession(target, softProtocol);
    // The result of Run is not checked; true is returned whenever the worker was created.
    setup.Run(*worker, {JobProgressOptions::Kind::kFirmware, false, path});
    return true;
}

int CDeviceHelper::GetAnswerTimeoutMs() const {
    // A positive override wins; zero or a negative value falls back to the configured seconds.
    if (const int overrideMs = answerTimeoutOverrideMs_.load(); overrideMs > 0) {
        return overrideMs;
    }
    const int64_t seconds = config_.GetInt(kMainSection, kTimeoutKey, kDefaultTimeoutSeconds);
    // Seconds become milliseconds, clamped: 30 gives 30000, a negative value gives 0, and a very
    // large one gives INT32_MAX.
    return static_cast<int>(std::clamp<int64_t>(seconds * 1000, 0, INT32_MAX));
}
