/*
 * Runs three device jobs for an object of the device helper: a command list, an event-log download
 * and a firmware upload. Each follows the same order: check the object, ask the user for input
 * where needed, let a CJobSetup find the target and choose the channel, build a host over the
 * helper with a processor or worker thread, prepare the session, then Run with progress options. A
 * cancelled dialog returns true. A failed set-up step returns false.
 */
#include "jobs/DeviceJobs.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "base/CodeTables.h"
#include "base/TextHelpers.h"
#include "devices/DeviceHelper.h"
#include "jobs/CommandProcessor.h"
#include "jobs/FirmwareFile.h"
#include "jobs/HelperJobHosts.h"
#include "jobs/JobSetup.h"
#include "jobs/TransferJobs.h"

bool CDeviceJobs::ExecuteCommands(CDeviceObject* object, const std::vector<CommandEntry>& commands,
                                  bool closeWhenDone, bool followUp) {
    if (object == nullptr) {
        return false;
    }
    if (commands.empty()) {
        return true;
    }
    CJobSetup setup(helper_, ui_, JobKind::kCommands);
    JobTarget target;
    // The channel is chosen only after a target was found; either step failing ends the call
    // before any host or processor exists.
    if (!setup.FindTarget(object, std::nullopt, target) || !setup.ChooseChannel(target)) {
        return false;
    }
    CHelperCommandHost host(helper_);
    CCommandProcessor processor(host, commands, followUp);
    setup.PrepareSession(target);
    // Run's result is inverted here, so a true from Run makes this call return false.
    return !setup.Run(processor, {JobProgressOptions::Kind::kCommands, closeWhenDone, {}});
}

bool CDeviceJobs::RunPendingCommands(CDeviceObject* object) {
    // Only transmitter objects (kDeviceKindSpi) have their pending list run here.
    if (object == nullptr || object->GetKind() != kDeviceKindSpi) {
        return false;
    }
    const std::vector<CommandEntry> pending = object->GetPendingCommands();
    // The list runs with closeWhenDone and followUp both off. It is cleared only after a
    // successful run, so a failed or empty run leaves it in place.
    if (pending.empty() || !ExecuteCommands(object, pending, false, false)) {
        return false;
    }
    object->ClearPendingCommands();
    return true;
}

bool CDeviceJobs::DownloadEventLog(CDeviceObject* object, bool closeWhenDone) {
    if (object == nullptr) {
        return false;
    }
    EventLogParameters parameters;
    // Cancelling the parameter dialog is not a failure: the call returns true and no job starts.
    if (!ui_.AskEventLogParameters(parameters)) {
        return true;
    }
    CJobSetup setup(helper_, ui_, JobKind::kEventLog);
    JobTarget target;
    if (!setup.FindTarget(object, std::nullopt, target) || !setup.ChooseChannel(target)) {
        return false;
    }
    CHelperTransferHost host(helper_, ui_);
    std::unique_ptr<SockTools::Win32::CThread> worker = CreateEventLogWorker(host, parameters);
    // A worker that could not be created ends the call before the session is prepared.
    if (!worker) {
        return false;
    }
    setup.PrepareSession(target);
    return !setup.Run(*worker, {JobProgressOptions::Kind::kCommands, closeWhenDone, {}});
}

bool CDeviceJobs::UploadFirmware(CDeviceObject* object, const std::string& path, bool continuous) {
    if (object == nullptr) {
        return false;
    }
    // Whether the target is a control panel decides two things: the serial-number prompt, and the
    // transport chosen below.
    const bool controlPanel = object->GetKind() == kDeviceKindPkp;
    std::optional<int32_t> serialNumber;
    if (controlPanel) {
        std::string number;
        if (!ui_.AskSerialNumber(number)) {
            return true;
        }
        // The serial number reaches FindTarget only for control panels; other kinds pass no
        // number.
        serialNumber = LeadingInt(number);
    }
    CJobSetup setup(helper_, ui_, JobKind::kFirmware);
    JobTarget target;
    if (!setup.FindTarget(object, serialNumber, target)) {
        return false;
    }
    // A file that cannot be used is refused, with its reason, before the channel is touched.
    FirmwareJob job;
    std::string error;
    int systemError = 0;
    if (!ReadFirmwareFile(path, job.data, error, &systemError)) {
        // A system error code is set only for a failed open or read, so size refusals get the
        // message box without a log entry.
        if (systemError != 0) {
            helper_.GetConnector().LogSystemError("Cannot read the firmware file " + path,
                                                  systemError);
        }
        ui_.ShowMessage(CJobSetup::kErrorCaption, error, CUserInterface::MessageIcon::kError);
        return false;
    }
    if (!setup.ChooseChannel(target)) {
        return false;
    }
    job.path = path;
    job.continuous = continuous;
    job.transport = ChooseFirmwareTransport(setup.GetChannelName(), controlPanel);
    // Copied out because `job` is moved into the worker two lines below.
    const bool softProtocol = job.transport.softProtocol;
    CHelperTransferHost host(helper_, ui_);
    std::unique_ptr<SockTools::Win32::CThread> worker = CreateFirmwareWorker(host, std::move(job));
    if (!worker) {
        return false;
    }
    setup.PrepareSession(target, softProtocol);
    // Once the worker exists, the call returns true whatever Run reports. closeWhenDone is off,
    // and the file path goes to the progress.
    setup.Run(*worker, {JobProgressOptions::Kind::kFirmware, false, path});
    return true;
}
