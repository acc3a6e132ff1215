#include "jobs/TransferJobs.h"

#include <utility>

#include "devices/DeviceHelper.h"
#include "jobs/FirmwareFile.h"
#include "jobs/LoadEventProcessor.h"
#include "jobs/LoadSoftwareProcessor.h"
#include "jobs/SimpleCommand.h"
#include "jobs/TransferJobHost.h"

namespace {

// The device helper as the host of a transfer job: its connector, its commands and its user
// interface.
class CHelperTransferHost : public CTransferJobHost {
public:
    explicit CHelperTransferHost(CDeviceHelper& helper) : helper_(helper) {}

    CConnector& GetConnector() override { return helper_.GetConnector(); }
    bool RunSimpleCommand(int code, std::span<const uint8_t> request, std::span<uint8_t> answer,
                          size_t& answerLength) override {
        return helper_.RunSimpleCommand(code, request.data(), request.size(), answer.data(),
                                        answer.size(), answerLength);
    }
    bool AskYesNo(const std::string& caption, const std::string& text) override {
        return helper_.GetUserInterface().AskYesNo(caption, text);
    }

private:
    CDeviceHelper& helper_;
};

// Holds the host, so that it is made before the processor that refers to it and outlives it.
struct HelperHostHolder {
    explicit HelperHostHolder(CDeviceHelper& helper) : host(helper) {}
    CHelperTransferHost host;
};

class CHelperEventLogWorker : private HelperHostHolder, public CLoadEventProcessor {
public:
    CHelperEventLogWorker(CDeviceHelper& helper, const EventLogParameters& parameters)
        : HelperHostHolder(helper),
          CLoadEventProcessor(host, static_cast<uint16_t>(parameters.maxCount),
                              static_cast<uint8_t>(parameters.bank), parameters.fileName) {}
};

class CHelperFirmwareWorker : private HelperHostHolder, public CLoadSoftwareProcessor {
public:
    CHelperFirmwareWorker(CDeviceHelper& helper, std::vector<uint8_t> data, bool continuous)
        : HelperHostHolder(helper), CLoadSoftwareProcessor(host, std::move(data), continuous) {}
};

}  // namespace

bool CDeviceHelper::RunSimpleCommand(int code, const uint8_t* data, size_t length, uint8_t* answer,
                                     size_t answerSize, size_t& answerLength) {
    return ::RunSimpleCommand(connector_, GetAnswerTimeoutMs(), code, {data, length},
                              {answer, answerSize}, answerLength);
}

std::unique_ptr<SockTools::Win32::CThread> CreateEventLogWorker(
    CDeviceHelper& helper, const EventLogParameters& parameters) {
    return std::make_unique<CHelperEventLogWorker>(helper, parameters);
}

std::unique_ptr<SockTools::Win32::CThread> CreateFirmwareWorker(CDeviceHelper& helper,
                                                                FirmwareJob job) {
    if (!IsFirmwareFileSizeValid(job.data.size())) {
        return nullptr;
    }
    if (job.transport.removeBodyWhitening) {
        RemoveBodyWhitening(job.data);
    }
    auto worker =
        std::make_unique<CHelperFirmwareWorker>(helper, std::move(job.data), job.continuous);
    worker->SetBlockSize(job.transport.softProtocol ? 0 : job.transport.blockSize);
    worker->SetFiller(job.transport.fillerBlock);
    return worker;
}
