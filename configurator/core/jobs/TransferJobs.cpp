/*
 * Builds the two transfer workers. The event-log parameters are cast down to a 16-bit count and an
 * 8-bit bank. A firmware file of invalid size yields null before anything is changed. Otherwise,
 * the body whitening is removed when the transport asks for it.
 */
#include "jobs/TransferJobs.h"

#include <utility>

#include "jobs/FirmwareFile.h"
#include "jobs/LoadEventProcessor.h"
#include "jobs/LoadSoftwareProcessor.h"
#include "jobs/TransferJobHost.h"

std::unique_ptr<SockTools::Win32::CThread> CreateEventLogWorker(
    CTransferJobHost& host, const EventLogParameters& parameters) {
    return std::make_unique<CLoadEventProcessor>(host, static_cast<uint16_t>(parameters.maxCount),
                                                 static_cast<uint8_t>(parameters.bank),
                                                 parameters.fileName);
}

std::unique_ptr<SockTools::Win32::CThread> CreateFirmwareWorker(CTransferJobHost& host,
                                                                FirmwareJob job) {
    if (!IsFirmwareFileSizeValid(job.data.size())) {
        return nullptr;
    }
    if (job.transport.removeBodyWhitening) {
        RemoveBodyWhitening(job.data);
    }
    auto worker = std::make_unique<CLoadSoftwareProcessor>(host, std::move(job.data),
                                                           job.continuous);
    // softProtocol wins over the transport's block size: the worker gets 0 and uses XMODEM to the
    // boot loader.
    worker->SetBlockSize(job.transport.softProtocol ? 0 : job.transport.blockSize);
    worker->SetFiller(job.transport.fillerBlock);
    return worker;
}
