#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Thread.h"
#include "jobs/JobSetup.h"
#include "jobs/JobUserInterface.h"

class CTransferJobHost;

// A firmware upload as its set-up hands it to the worker.
struct FirmwareJob {
    std::vector<uint8_t> data;  // the whole file, as read
    std::string path;
    bool continuous = false;  // "Непрерывная загрузка": transport failures are retried
    FirmwareTransport transport;
};

// The workers of the event-log download and the firmware upload: the set-up of those jobs
// (CDeviceJobs::DownloadEventLog and CDeviceJobs::UploadFirmware) asks for the worker once it
// has found the target and chosen the channel, and then aims the connector and starts it. The
// firmware is prepared for its transport here (the body's whitening removed where the transport
// asks for it). The host must outlive the worker. Null: the job cannot run.
std::unique_ptr<SockTools::Win32::CThread> CreateEventLogWorker(
    CTransferJobHost& host, const EventLogParameters& parameters);
std::unique_ptr<SockTools::Win32::CThread> CreateFirmwareWorker(CTransferJobHost& host,
                                                                FirmwareJob job);
