#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Thread.h"
#include "devices/UserInterface.h"
#include "jobs/JobSetup.h"

class CDeviceHelper;

// A firmware upload as its set-up hands it to the worker.
struct FirmwareJob {
    std::vector<uint8_t> data;  // the whole file, as read
    std::string path;
    bool continuous = false;  // "Непрерывная загрузка": transport failures are retried
    FirmwareTransport transport;
};

// The firmware file sizes an upload accepts.
inline constexpr size_t kMinFirmwareFileSize = 12;
inline constexpr size_t kMaxFirmwareFileSize = 1048576;

// Reads a firmware file whole; false when it cannot be read or its size is out of range.
bool ReadFirmwareFile(const std::string& path, std::vector<uint8_t>& data);

// The workers of the event-log download and the firmware upload: the set-up of those jobs
// (CDeviceHelper::DownloadEventLog and CDeviceHelper::UploadFirmware) asks for the worker once
// it has found the target and chosen the channel, and then aims the connector and starts it.
// The event-log and firmware processors are made here; null: the job cannot run.
std::unique_ptr<SockTools::Win32::CThread> CreateEventLogWorker(
    CDeviceHelper& helper, const EventLogParameters& parameters);
std::unique_ptr<SockTools::Win32::CThread> CreateFirmwareWorker(CDeviceHelper& helper,
                                                                FirmwareJob job);
